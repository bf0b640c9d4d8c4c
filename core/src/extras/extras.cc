/*
 * Finds the occasion a typed word belongs to and lays out the emoji, stickers, GIFs and kaomoji
 * that suit it. emoji_for_words looks up the text, then the candidates, and copies the matching
 * occasion's entries into an ExtrasForWord. That value goes to extras_catalogue for the panel or
 * to extras_strip for the strip, so matching and layout share nothing else. The one thing kept
 * between calls here is the trigger list inside match, built once from the constant table.
 */
#include "core/src/extras/extras.h"

#include <algorithm>
#include <unordered_set>

#include "core/src/base/unicode.h"
#include "core/src/base/utf.h"
#include "core/src/extras/extras_table.h"
#include "core/src/text/spelling_fixes.h"

namespace kiv::core {

namespace {

using extras::Occasion;

// Some trigger words are written with a separate nukta (য + ়), while typed
// text carries the one-character letters (য়): both sides are compared with
// their nukta letters in one form.
const Occasion* match(std::string_view word) {
  struct Trigger {
    std::string text;
    const Occasion* occasion;
  };
  // Built on the first call and kept, so the table's triggers are normalized once and a lookup
  // normalizes only the typed word.
  static const std::vector<Trigger> triggers = [] {
    std::vector<Trigger> all;
    // Must bind by reference: the stored pointer has to reach into the static table, not into a
    // loop copy.
    for (const Occasion& o : extras::occasions()) {
      for (std::string_view t : o.triggers) all.push_back({normalize_nukta(t), &o});
    }
    return all;
  }();
  const std::string typed = normalize_nukta(word);
  for (const Trigger& t : triggers) {
    // The whole string must be equal, not just a prefix; the earliest occasion in table order
    // wins.
    if (t.text == typed) return t.occasion;
  }
  return nullptr;
}

bool is_trimmed(char32_t c) {
  const bool ascii_punct = (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) ||
                           (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E);
  return ascii_punct || c == U'।' || c == U'॥' || c == U'‘' || c == U'’' || c == U'“' || c == U'”';
}

// Removes punctuation (ASCII, danda, curly quotes) from both ends; white
// space stays.
std::string trim_punctuation(std::string_view word) {
  // Decoded first because the danda and the curly quotes take three bytes each in UTF-8, and the
  // cut must fall between characters.
  const std::u32string w = utf8_to_utf32(word);
  size_t start = 0, end = w.size();
  while (start < end && is_trimmed(w[start])) ++start;
  while (end > start && is_trimmed(w[end - 1])) --end;
  // A word of punctuation alone ends with start == end and gives an empty string.
  return utf32_to_utf8(std::u32string_view(w).substr(start, end - start));
}

std::vector<ExtrasItem> items_of(ExtrasKind kind, std::span<const std::string> texts) {
  std::vector<ExtrasItem> items;
  items.reserve(texts.size());
  for (const std::string& t : texts) items.push_back({kind, t, 0});
  return items;
}

// A template because the sticker and GIF keys come as a span and the kaomoji as a vector.
template <class Texts>
std::vector<ExtrasItem> items_not_in(ExtrasKind kind, const Texts& all, std::span<const std::string> left_out) {
  std::vector<ExtrasItem> items;
  for (std::string_view t : all) {
    if (std::find(left_out.begin(), left_out.end(), t) == left_out.end()) {
      items.push_back({kind, std::string(t), 0});
    }
  }
  return items;
}

std::vector<ExtrasItem> recent_and_popular(const ExtrasForWord& f, const Recent& recent) {
  // Seeded with the occasion's emoji, which the section above already shows. The views point into
  // f, recent and the static table, which outlive the set; views into items would dangle when that
  // vector grows.
  std::unordered_set<std::string_view> listed(f.emoji.begin(), f.emoji.end());
  std::vector<ExtrasItem> items;
  auto add = [&](std::string_view t) {
    if (listed.insert(t).second) items.push_back({ExtrasKind::Emoji, std::string(t), 0});
  };
  for (const std::string& t : recent.emoji) add(t);
  for (std::string_view t : extras::popular_emoji()) add(t);
  return items;
}

}  // namespace

ExtrasForWord emoji_for_words(std::string_view text, std::span<const std::string> words) {
  const std::string lowered = to_lower_full(text);
  const Occasion* found = match(lowered);
  // A match on the text itself skips the words. The result points into the static table, so it
  // outlives the temporary trimmed string.
  for (size_t i = 0; !found && i < words.size() && i < 3; ++i) found = match(trim_punctuation(words[i]));
  ExtrasForWord f;
  if (!found) return f;
  for (std::string_view e : found->emoji) f.emoji.emplace_back(e);
  if (!found->sticker.empty()) f.stickers.emplace_back(found->sticker);
  if (!found->gif.empty()) f.gifs.emplace_back(found->gif);
  for (const auto& category : extras::kaomoji_categories()) {
    if (category.name != found->kaomoji_category) continue;
    const size_t n = std::min<size_t>(6, category.kaomoji.size());
    for (size_t i = 0; i < n; ++i) f.kaomoji.emplace_back(category.kaomoji[i]);
  }
  // Names the first candidate, untrimmed, even when the text or a later candidate matched.
  f.word = words.empty() ? lowered : words.front();
  return f;
}

std::vector<ExtrasSection> extras_catalogue(const ExtrasForWord& f, int tab, const Recent& recent,
                                            std::span<const std::string> clipboard) {
  std::vector<ExtrasSection> sections;
  const std::string for_word = "For " + f.word;
  switch (tab) {
    case kStickerTab:
      sections.push_back({for_word, items_of(ExtrasKind::Sticker, f.stickers)});
      sections.push_back({"Kiv\u2019s stickers", items_not_in(ExtrasKind::Sticker, extras::sticker_keys(), f.stickers)});
      break;
    case kGifTab:
      sections.push_back({for_word, items_of(ExtrasKind::Gif, f.gifs)});
      sections.push_back({"Kiv\u2019s GIFs", items_not_in(ExtrasKind::Gif, extras::gif_keys(), f.gifs)});
      break;
    case kKaomojiTab:
      sections.push_back({for_word, items_of(ExtrasKind::Kaomoji, f.kaomoji)});
      sections.push_back({"Recently used", items_of(ExtrasKind::Kaomoji, recent.kaomoji)});
      for (const auto& category : extras::kaomoji_categories()) {
        // Nothing is left out here, so the six kaomoji under the "For" title appear again in their
        // own category.
        sections.push_back({std::string(category.name), items_not_in(ExtrasKind::Kaomoji, category.kaomoji, {})});
      }
      break;
    case kClipboardTab:
      sections.push_back({"Copied recently", items_of(ExtrasKind::Clipboard, clipboard)});
      break;
    default:
      sections.push_back({for_word, items_of(ExtrasKind::Emoji, f.emoji)});
      sections.push_back({"Recent and popular", recent_and_popular(f, recent)});
      break;
  }
  // Also drops the "For " section when no occasion matched, since its lists are then empty.
  std::erase_if(sections, [](const ExtrasSection& s) { return s.items.empty(); });
  return sections;
}

std::vector<ExtrasItem> extras_items(const ExtrasForWord& f, int tab, const Recent& recent,
                                     std::span<const std::string> clipboard) {
  std::vector<ExtrasItem> items;
  for (ExtrasSection& s : extras_catalogue(f, tab, recent, clipboard)) {
    std::move(s.items.begin(), s.items.end(), std::back_inserter(items));
  }
  return items;
}

std::vector<ExtrasItem> extras_strip_items(const ExtrasForWord& f) {
  std::vector<ExtrasItem> items = items_of(ExtrasKind::Sticker, f.stickers);
  for (ExtrasItem& g : items_of(ExtrasKind::Gif, f.gifs)) items.push_back(std::move(g));
  return items;
}

std::vector<ExtrasItem> extras_strip(const ExtrasForWord& f) {
  std::vector<ExtrasItem> items = items_of(ExtrasKind::Emoji, f.emoji);
  for (ExtrasItem& i : extras_strip_items(f)) items.push_back(std::move(i));
  // Relies on the tab numbers being consecutive; the item carries its tab number and no text.
  for (int tab = kEmojiTab; tab <= kClipboardTab; ++tab) items.push_back({ExtrasKind::Tab, "", tab});
  return items;
}

}  // namespace kiv::core
