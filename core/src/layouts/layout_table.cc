#include "core/src/layouts/layout_table.h"

#include <cstdint>

#include "core/src/base/builtin.h"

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
  static const LayoutTable table = [] {
    const std::vector<std::string_view> docs = builtin_layout_documents();
    return builtin_or_fault("layouts", LayoutTable::parse(docs));
  }();
  return table;
}

std::optional<KeyName> key_name_for_char(char32_t ch) {
  // Letters and digits name their own key; the rest of printable ASCII is
  // listed as (unshifted, shifted) pairs per key.
  static constexpr std::string_view kLetters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I",
                                                  "J", "K", "L", "M", "N", "O", "P", "Q", "R",
                                                  "S", "T", "U", "V", "W", "X", "Y", "Z"};
  static constexpr std::string_view kDigits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  if (ch >= 'a' && ch <= 'z') return KeyName{kLetters[ch - 'a'], false};
  if (ch >= 'A' && ch <= 'Z') return KeyName{kLetters[ch - 'A'], true};
  if (ch >= '0' && ch <= '9') return KeyName{kDigits[ch - '0'], false};
  static constexpr std::string_view kShiftedDigits = ")!@#$%^&*(";
  if (const size_t d = kShiftedDigits.find(static_cast<char>(ch));
      ch < 0x80 && d != std::string_view::npos) {
    return KeyName{kDigits[d], true};
  }
  struct Pair {
    char normal, shifted;
    std::string_view name;
  };
  static constexpr Pair kPairs[] = {
      {'`', '~', "OEM3"},  {'-', '_', "MINUS"}, {'=', '+', "PLUS"},   {'[', '{', "OEM4"},
      {']', '}', "OEM6"},  {'\\', '|', "OEM5"}, {';', ':', "OEM1"},   {'\'', '"', "OEM7"},
      {',', '<', "COMMA"}, {'.', '>', "PERIOD"}, {'/', '?', "OEM2"},
  };
  for (const Pair& p : kPairs) {
    if (ch == static_cast<char32_t>(p.normal)) return KeyName{p.name, false};
    if (ch == static_cast<char32_t>(p.shifted)) return KeyName{p.name, true};
  }
  return std::nullopt;
}

std::optional<std::string_view> layout_output(const Layout& layout, char32_t ch, bool alt_gr) {
  const std::optional<KeyName> key = key_name_for_char(ch);
  if (!key) return std::nullopt;
  const auto it = layout.keys.find(std::string(key->name));
  if (it == layout.keys.end()) return std::nullopt;
  const KeyStates& s = it->second;
  const std::optional<std::string>& plane =
      key->shifted ? (alt_gr ? s.shift_alt_gr : s.shift) : (alt_gr ? s.alt_gr : s.normal);
  if (!plane || plane->empty()) return std::nullopt;
  return std::string_view(*plane);
}

}  // namespace kiv::core
