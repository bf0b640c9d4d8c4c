// The built-in pages of an on-screen Bangla character board: six pages of
// keys, each key with the label it shows, the text it types and its width.
// The engine never uses them itself; hosts receive them as JSON to draw a
// clickable board. Every call builds the same fixed list afresh.
#pragma once

#include <optional>
#include <string>
#include <vector>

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

// consonants, vowels, conjuncts, digits, extra, keys.
std::vector<OnscreenPage> onscreen_pages();

// The compact JSON array of the pages; `key` is left out when absent.
std::string onscreen_pages_json(const std::vector<OnscreenPage>& pages);

}  // namespace kiv::core
