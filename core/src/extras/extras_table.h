// The built-in extras catalogue; constant data, in the order the panel
// lists it.
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace kiv::core::extras {

struct KaomojiCategory {
  std::string_view name;  // the section title
  std::vector<std::string_view> kaomoji;
};

// A family of typed words and the extras that suit it. The first trigger
// word is the occasion's key; an empty sticker, GIF or category means none.
struct Occasion {
  std::vector<std::string_view> triggers;
  std::vector<std::string_view> emoji;
  std::string_view sticker;
  std::string_view gif;
  std::string_view kaomoji_category;
};

std::span<const std::string_view> popular_emoji();  // 64
std::span<const std::string_view> sticker_keys();   // 16
std::span<const std::string_view> gif_keys();       // 6
const std::vector<KaomojiCategory>& kaomoji_categories();  // 18
const std::vector<Occasion>& occasions();                  // 34

}  // namespace kiv::core::extras
