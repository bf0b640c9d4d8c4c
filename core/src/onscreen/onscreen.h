// The built-in pages of an on-screen Bangla character board: six pages of
// keys, each key with the label it shows, the text it types and its width.
// The engine never uses them itself; hosts receive them as JSON to draw a
// clickable board. Every call builds the same fixed list afresh.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/src/base/json_fields.h"

namespace kiv::core {

struct OnscreenKey {
  std::string label;
  std::string text;
  // A special key's on-screen name in the key table ("space"); none for
  // characters.
  std::optional<std::string> key;
  float width = 1.0f;              // in ordinary key widths

  bool operator==(const OnscreenKey&) const = default;
};

struct OnscreenPage {
  std::string id;
  std::string title;
  std::vector<std::vector<OnscreenKey>> rows;  // top to bottom, left to right
};

// One row of character keys from a text of pieces: only U+0020 separates
// them (a tab or a no-break space stays inside its piece), and empty pieces
// make no key. Each key types its piece; its label is "ZWNJ" or "ZWJ" for a
// lone joiner, the piece on a dotted circle when its first code point is a
// combining sign, and the piece itself otherwise.
std::vector<OnscreenKey> parse_row(std::string_view row);

// consonants, vowels, conjuncts, digits, extra, keys.
std::vector<OnscreenPage> onscreen_pages();

// The compact JSON array of the pages; `key` is left out when absent.
std::string onscreen_pages_json(const std::vector<OnscreenPage>& pages);

}  // namespace kiv::core

namespace kiv::core::json {

template <>
struct RecordTable<OnscreenKey> {
  static constexpr std::string_view kName = "OnscreenKey";
  static constexpr bool kStrictArray = false;
  static std::span<const FieldDef<OnscreenKey>> fields();
};

template <>
struct RecordTable<OnscreenPage> {
  static constexpr std::string_view kName = "OnscreenPage";
  static constexpr bool kStrictArray = false;
  static std::span<const FieldDef<OnscreenPage>> fields();
};

}  // namespace kiv::core::json
