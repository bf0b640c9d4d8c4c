// Fixed keyboard layout records: for each physical key, the text it types in
// each of its four modifier planes. The built-in layouts are JSON documents
// of this form; the same records are handed out again as a JSON array.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/src/base/json_fields.h"

namespace kiv::core {

// The four planes of one key. A missing text means the key types nothing in
// that plane; an empty text is kept as read but types nothing either.
struct KeyStates {
  std::optional<std::string> normal;
  std::optional<std::string> shift;
  std::optional<std::string> alt_gr;
  std::optional<std::string> shift_alt_gr;

  bool operator==(const KeyStates&) const = default;
};

// One layout. `keys` maps the US key names ("0".."9", "A".."Z", "OEM1"..
// "OEM7", "MINUS", "PLUS", "COMMA", "PERIOD") to their planes, in byte order
// of the names; other names are kept but never looked up.
struct Layout {
  std::string id;
  std::string name;
  std::string version;
  std::string developer;
  std::string comment;
  std::map<std::string, KeyStates> keys;

  bool operator==(const Layout&) const = default;
};

Result<Layout> read_layout(std::string_view text);
// Compact JSON of a list of layouts, as hosts receive the layout list.
std::string write_layouts(const std::vector<Layout>& layouts);

}  // namespace kiv::core

namespace kiv::core::json {

template <>
struct RecordTable<KeyStates> {
  static constexpr std::string_view kName = "KeyStates";
  static constexpr bool kStrictArray = false;
  static std::span<const FieldDef<KeyStates>> fields();
};

template <>
struct RecordTable<Layout> {
  static constexpr std::string_view kName = "Layout";
  static constexpr bool kStrictArray = false;
  static std::span<const FieldDef<Layout>> fields();
};

}  // namespace kiv::core::json
