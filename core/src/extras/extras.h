// The extras panel's lists (emoji, stickers, GIFs, kaomoji, clipboard) and
// the strip of extras beside the candidates that suit the typed word.
//
// Stateless: every call builds fresh lists from its arguments and the
// built-in catalogue. Called on the text service's UI thread whenever the
// panel or the strip is laid out.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/src/records/recent.h"

namespace kiv::core {

enum class ExtrasKind : uint8_t { Emoji = 0, Sticker = 1, Gif = 2, Kaomoji = 3, Clipboard = 4, Tab = 5 };

// Tab numbers: 0 emoji, 1 stickers, 2 GIFs, 3 kaomoji, 4 clipboard; any
// other number shows the emoji tab.
inline constexpr int kEmojiTab = 0, kStickerTab = 1, kGifTab = 2, kKaomojiTab = 3, kClipboardTab = 4;

// One pickable cell: a text (emoji, sticker key, GIF key, kaomoji,
// clipboard text) or, for kind Tab, the tab it opens.
struct ExtrasItem {
  ExtrasKind kind = ExtrasKind::Emoji;
  std::string text;
  int tab = 0;

  bool operator==(const ExtrasItem&) const = default;
};

struct ExtrasSection {
  std::string title;
  std::vector<ExtrasItem> items;

  bool operator==(const ExtrasSection&) const = default;
};

// The occasion the typed text matched; all lists empty when none did.
// `word` names it in the section titles ("For " + word).
struct ExtrasForWord {
  std::vector<std::string> emoji;
  std::vector<std::string> stickers;  // zero or one key
  std::vector<std::string> gifs;      // zero or one key
  std::vector<std::string> kaomoji;   // up to six of the occasion's category
  std::string word;

  bool operator==(const ExtrasForWord&) const = default;
};

// Matches the lower-cased `text` against the trigger words, then the first
// three `words` trimmed of punctuation (not lower-cased). While composing,
// `text` is the roman input and `words` the candidates; under next-word
// predictions `text` is empty and `words` the last word typed.
ExtrasForWord emoji_for_words(std::string_view text, std::span<const std::string> words);

// The panel's sections for a tab; empty sections are left out.
std::vector<ExtrasSection> extras_catalogue(const ExtrasForWord& f, int tab, const Recent& recent,
                                            std::span<const std::string> clipboard);
// The items of all those sections, in order: the panel's keyboard moves go
// by position in this list.
std::vector<ExtrasItem> extras_items(const ExtrasForWord& f, int tab, const Recent& recent,
                                     std::span<const std::string> clipboard);

// The strip beside the candidates: the emoji, the sticker and GIF items,
// then one item for each of the five tabs.
std::vector<ExtrasItem> extras_strip(const ExtrasForWord& f);
// The sticker and GIF items of the strip.
std::vector<ExtrasItem> extras_strip_items(const ExtrasForWord& f);

}  // namespace kiv::core
