/*
 * Checks the path from typed word to laid-out lists against the real built-in table, with no
 * fakes. Most cases get an ExtrasForWord from emoji_for_words and pass it to the catalogue or
 * strip functions, then compare titles, texts or counts. The expected values are copied from the
 * table, so an edit to an occasion or a list can need a matching edit here.
 */
#include "core/src/extras/extras.h"

#include <gtest/gtest.h>

#include "core/src/extras/extras_table.h"

namespace kiv::core {
namespace {

using Words = std::vector<std::string>;

std::vector<std::string> titles(const std::vector<ExtrasSection>& sections) {
  std::vector<std::string> t;
  for (const auto& s : sections) t.push_back(s.title);
  return t;
}

std::vector<std::string> texts(const std::vector<ExtrasItem>& items) {
  std::vector<std::string> t;
  for (const auto& i : items) t.push_back(i.text);
  return t;
}

TEST(ExtrasCatalogue, CountsOfTheBuiltInLists) {
  EXPECT_EQ(extras::popular_emoji().size(), 64u);
  EXPECT_EQ(extras::sticker_keys().size(), 16u);
  EXPECT_EQ(extras::gif_keys().size(), 6u);
  EXPECT_EQ(extras::kaomoji_categories().size(), 18u);
  size_t kaomoji = 0, with_category = 0;
  for (const auto& c : extras::kaomoji_categories()) kaomoji += c.kaomoji.size();
  // Adds one for each occasion with a category, as the bool converts to 0 or 1.
  for (const auto& o : extras::occasions()) with_category += !o.kaomoji_category.empty();
  EXPECT_EQ(kaomoji, 122u);
  EXPECT_EQ(extras::occasions().size(), 34u);
  EXPECT_EQ(with_category, 21u);
}

TEST(EmojiForWords, TypedTextMatchesInAnyLetterCase) {
  const ExtrasForWord f = emoji_for_words("ValoBashi", Words{});
  EXPECT_EQ(f.emoji, (Words{"❤️", "😍", "🥰", "💕"}));
  EXPECT_EQ(f.stickers, Words{"love"});
  EXPECT_EQ(f.gifs, Words{"hearts"});
  // Six of the eight Love kaomoji, in table order.
  EXPECT_EQ(f.kaomoji,
            (Words{"(♥ω♥)", "(´∀｀)♡", "(◍•ᴗ•◍)❤", "(｡♥‿♥｡)", "(≧◡≦)♡", "( ˘ ³˘)♥"}));
  // With no candidates the lower-cased text names the sections.
  EXPECT_EQ(f.word, "valobashi");
  // Pins the variation selector, which is invisible in the literal above.
  EXPECT_EQ(f.emoji[0], "\u2764\uFE0F");
}

TEST(EmojiForWords, WordsAreTrimmedOfPunctuationButNotLowerCased) {
  const ExtrasForWord f = emoji_for_words("", Words{"জন্মদিন!"});
  EXPECT_EQ(f.emoji, (Words{"🎂", "🎉", "🎁", "🥳"}));
  EXPECT_EQ(f.gifs, Words{"party"});
  // Trimming serves the lookup only; the title keeps the exclamation mark.
  EXPECT_EQ(f.word, "জন্মদিন!");
  EXPECT_EQ(titles(extras_catalogue(f, kEmojiTab, {}, {}))[0], "For জন্মদিন!");

  // Two closing characters, the danda and the quote, go from the end and one quote from the start.
  EXPECT_EQ(emoji_for_words("", Words{"“ধন্যবাদ।”"}).stickers, Words{"thanks"});
  EXPECT_TRUE(emoji_for_words("", Words{"Love"}).emoji.empty());
  EXPECT_TRUE(emoji_for_words("", Words{" love"}).emoji.empty());  // white space stays
  // The match stands fourth, and only three words are tried.
  EXPECT_TRUE(emoji_for_words("", Words{"a", "b", "c", "love"}).emoji.empty());
  // The first candidate names the sections even when a later one matched.
  const ExtrasForWord later = emoji_for_words("xyz", Words{"x", "চা"});
  EXPECT_EQ(later.emoji, (Words{"☕", "🍵"}));
  EXPECT_EQ(later.word, "x");
  EXPECT_EQ(emoji_for_words("zzz", Words{}), ExtrasForWord{});
}

TEST(EmojiForWords, NuktaLettersMatchInEitherForm) {
  // The phonetic conversion gives the one-character letters (U+09DC, U+09DF).
  const ExtrasForWord typed = emoji_for_words("", Words{"\u09aa\u09dc\u09be"});
  // Guards the comparisons below, which would also pass if both sides matched nothing.
  EXPECT_FALSE(typed.emoji.empty());
  EXPECT_EQ(typed.emoji, emoji_for_words("", Words{"\u09aa\u09a1\u09bc\u09be"}).emoji);
  EXPECT_EQ(typed.emoji, emoji_for_words("pora", Words{}).emoji);
}

TEST(ExtrasCatalogue, OccasionWithoutGifOrKaomoji) {
  const ExtrasForWord f = emoji_for_words("bangladesh", Words{});
  EXPECT_EQ(f.stickers, Words{"bd"});
  EXPECT_TRUE(f.gifs.empty());
  EXPECT_TRUE(f.kaomoji.empty());
  // The empty "For bangladesh" section is gone, so only the general list remains.
  EXPECT_EQ(titles(extras_catalogue(f, kGifTab, {}, {})), Words{"Kiv\u2019s GIFs"});
  const auto stickers = extras_catalogue(f, kStickerTab, {}, {});
  EXPECT_EQ(titles(stickers), (Words{"For bangladesh", "Kiv\u2019s stickers"}));
  // 16 keys less "bd", which is already in the first section.
  EXPECT_EQ(stickers[1].items.size(), 15u);
  EXPECT_EQ(stickers[0].items[0], (ExtrasItem{ExtrasKind::Sticker, "bd", 0}));
}

TEST(ExtrasCatalogue, EmojiTabListsRecentThenPopularOnceEach) {
  const ExtrasForWord none;
  // 99 is no tab number and falls back to the emoji tab.
  const auto plain = extras_catalogue(none, 99, {}, {});
  ASSERT_EQ(titles(plain), Words{"Recent and popular"});
  EXPECT_EQ(plain[0].items.size(), 64u);

  const Recent recent{{"🔥", "🦄"}, {}};
  const ExtrasForWord f = emoji_for_words("cha", Words{});  // ☕ 🍵
  const auto items = texts(extras_catalogue(f, kEmojiTab, recent, {})[1].items);
  EXPECT_EQ(items[0], "🔥");
  EXPECT_EQ(items[1], "🦄");
  EXPECT_EQ(std::count(items.begin(), items.end(), "🔥"), 1);
  EXPECT_EQ(std::count(items.begin(), items.end(), "☕"), 0);
  // Two recent picks plus 64 popular, less 🔥 already among the recent and less ☕ and 🍵 already
  // under the occasion: 63.
  EXPECT_EQ(items.size(), 2u + 64u - 1u - 2u);
}

TEST(ExtrasCatalogue, KaomojiAndClipboardTabs) {
  const ExtrasForWord f = emoji_for_words("haha", Words{});
  const auto kaomoji = extras_catalogue(f, kKaomojiTab, Recent{{}, {"(^_^)"}}, {});
  // The occasion, the recent list and the 18 categories.
  ASSERT_EQ(kaomoji.size(), 20u);
  EXPECT_EQ(kaomoji[0].title, "For haha");
  EXPECT_EQ(kaomoji[1].title, "Recently used");
  EXPECT_EQ(kaomoji[2].title, "Joy");
  // All ten of Joy, although six of them also stand under "For haha".
  EXPECT_EQ(kaomoji[2].items.size(), 10u);  // nothing left out
  EXPECT_EQ(kaomoji[19].title, "Emoticons");

  EXPECT_TRUE(extras_catalogue(f, kClipboardTab, {}, {}).empty());
  EXPECT_TRUE(extras_items(f, kClipboardTab, {}, {}).empty());
  const Words clips{"second", "first"};
  const auto items = extras_items(f, kClipboardTab, {}, clips);
  EXPECT_EQ(texts(items), clips);
  EXPECT_EQ(items[0].kind, ExtrasKind::Clipboard);

  const auto all = extras_items(f, kKaomojiTab, {}, {});
  // Without recent picks: six for the occasion, then every category in full.
  EXPECT_EQ(all.size(), 6u + 122u);
}

TEST(ExtrasStrip, EmojiStickerGifThenTheFiveTabs) {
  std::vector<ExtrasItem> tabs;
  for (int t = 0; t < 5; ++t) tabs.push_back({ExtrasKind::Tab, "", t});
  EXPECT_EQ(extras_strip(ExtrasForWord{}), tabs);

  const ExtrasForWord f = emoji_for_words("birthday", Words{});
  const auto strip = extras_strip(f);
  // Four birthday emoji, one sticker and one GIF, five tabs.
  ASSERT_EQ(strip.size(), 4u + 2u + 5u);
  EXPECT_EQ(strip[4], (ExtrasItem{ExtrasKind::Sticker, "birthday", 0}));
  EXPECT_EQ(strip[5], (ExtrasItem{ExtrasKind::Gif, "party", 0}));
  // The same two items as positions 4 and 5 of the whole strip.
  EXPECT_EQ(extras_strip_items(f), std::vector<ExtrasItem>(strip.begin() + 4, strip.begin() + 6));
}

}  // namespace
}  // namespace kiv::core
