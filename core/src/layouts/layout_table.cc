/*
 * Turns the layout documents embedded in the program into one shared table and answers which text
 * a typed character gives. Byte spans become string views, each view is read into a Layout, and
 * the finished list is searched by id. A text lookup goes from the character to its key and Shift
 * state, then to that key's entry in the layout and last to one of four planes.
 */
#include "core/src/layouts/layout_table.h"

#include <cstdint>

#include "core/src/base/builtin.h"
#include "core/src/keys/key_table.h"

namespace kiv::core::embedded {
std::span<const std::uint8_t> layout_probhat();
std::span<const std::uint8_t> layout_national_jatiya();
std::span<const std::uint8_t> layout_munir_optima();
std::span<const std::uint8_t> layout_kiv_easy();
std::span<const std::uint8_t> layout_bornona();
}  // namespace kiv::core::embedded

namespace kiv::core {

namespace {
std::string_view as_text(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}
}  // namespace

std::vector<std::string_view> builtin_layout_documents() {
  return {as_text(embedded::layout_probhat()), as_text(embedded::layout_national_jatiya()),
          as_text(embedded::layout_munir_optima()), as_text(embedded::layout_kiv_easy()),
          as_text(embedded::layout_bornona())};
}

Result<LayoutTable> LayoutTable::parse(std::span<const std::string_view> documents) {
  LayoutTable table;
  for (std::string_view doc : documents) {
    Result<Layout> layout = read_layout(doc);
    if (!layout) return layout.take_error();
    table.layouts_.push_back(std::move(layout).value());
  }
  return table;
}

const Layout* LayoutTable::find(std::string_view id) const {
  for (const Layout& l : layouts_) {
    if (l.id == id) return &l;
  }
  return nullptr;
}

std::string LayoutTable::json() const { return write_layouts(layouts_); }

const LayoutTable& layout_table() {
  // Initialization of a function-local static runs once even when several threads make the first
  // call, so the lambda needs no lock.
  static const LayoutTable table = [] {
    const std::vector<std::string_view> docs = builtin_layout_documents();
    return builtin_or_fault("layouts", LayoutTable::parse(docs));
  }();
  return table;
}

std::optional<std::string_view> layout_output(const Layout& layout, char32_t ch, bool alt_gr) {
  const std::optional<KeyForChar> key = key_for_char(ch);
  if (!key) return std::nullopt;
  const auto it = layout.keys.find(std::string(key->key->name));
  if (it == layout.keys.end()) return std::nullopt;
  const KeyStates& s = it->second;
  const std::optional<std::string>& plane =
      key->shifted ? (alt_gr ? s.shift_alt_gr : s.shift) : (alt_gr ? s.alt_gr : s.normal);
  if (!plane || plane->empty()) return std::nullopt;
  // The view points into the string held by `layout`, so it is good only while that layout lives
  // and stays unchanged.
  return std::string_view(*plane);
}

}  // namespace kiv::core
