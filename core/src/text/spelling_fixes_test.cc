/*
 * These tests follow a fix from raw text to a corrected word: nukta folding, parsing, then the
 * lookup with suffixes and a stub dictionary. The suffix map and the letter table names are
 * checked here as well.
 */
#include "core/src/text/spelling_fixes.h"

#include <gtest/gtest.h>

#include "core/src/text/suffix_map.h"

namespace kiv::core {
namespace {

// The first case holds all four foldable pairs back to back, so each fold must start exactly where
// the one before ended. The others keep a nukta that follows জ, a space or another nukta.
TEST(NormalizeNukta, FoldsTheFourSeparateNuktaForms) {
  EXPECT_EQ(normalize_nukta("\u09AC\u09BC\u09A1\u09BC\u09A2\u09BC\u09AF\u09BC"),
            "\u09B0\u09DC\u09DD\u09DF");
  EXPECT_EQ(normalize_nukta("\u099C\u09BC \u09BC\u09BC"), "\u099C\u09BC \u09BC\u09BC");
  EXPECT_EQ(normalize_nukta("\u09AF\u09BC\u09BC"), "\u09DF\u09BC");
  EXPECT_EQ(normalize_nukta(""), "");
}

// The second comment line contains a TAB, so it would become a fix if the "#" test did not come
// first. The padded line also ends in an ideographic space, which has to be trimmed, and the last
// line has no line feed but still counts.
TEST(ParseSpellingFixes, KeepsOnlyRealFixesInLineOrder) {
  const std::string text =
      "# fixes\r\n"
      "#\tcomment with a tab\r\n"
      "\u0986\u09B0\u09AC\u09C0\t\u0986\u09B0\u09AC\u09BF\r\n"
      "no tab here\r\n"
      "\r\n"
      "  \u09AC\u09BE\u09A1\u09BC\u09C0 \t \u09AC\u09BE\u09DC\u09BF\u3000\n"
      "same\t same \n"
      "\u09AA\u09BE\u09A1\u09BC\t\u09AA\u09BE\u09DC\n"  // equal once normalised
      "\tright only\n"
      "wrong only\t\n"
      "a\tb\tc";
  const std::vector<SpellingFix> expected = {
      {"\u0986\u09B0\u09AC\u09C0", "\u0986\u09B0\u09AC\u09BF"},
      {"\u09AC\u09BE\u09DC\u09C0", "\u09AC\u09BE\u09DC\u09BF"},
      {"a", "b\tc"},
  };
  EXPECT_EQ(parse_spelling_fixes(text), expected);
  EXPECT_TRUE(parse_spelling_fixes("").empty());
}

// The two listed stems are combined with one suffix and one dictionary word, so each way of
// accepting a rest is reached separately. বাঙলাদেশ passes only through the dictionary, and
// বাঙলাকাশ fails both checks.
TEST(SpellingFixes, WholeWordsStemsBeforeSuffixesAndDictionaryWords) {
  const SpellingFixes fixes(parse_spelling_fixes("\u09B9\u09BE\u09A4\u09C0\t\u09B9\u09BE\u09A4\u09BF\n"
                                                 "\u09AC\u09BE\u0999\u09B2\u09BE\t\u09AC\u09BE\u0982\u09B2\u09BE\n"),
                            {"\u099F\u09BE"});
  // Only বাংলাদেশ is in the dictionary.
  const SpellingFixes::InDictionary in_dictionary = [](std::string_view w) {
    return w == "\u09AC\u09BE\u0982\u09B2\u09BE\u09A6\u09C7\u09B6";
  };
  struct Case {
    const char* word;
    std::optional<std::string> fixed;
  } cases[] = {
      {"\u09B9\u09BE\u09A4\u09C0", "\u09B9\u09BE\u09A4\u09BF"},
      {"\u09B9\u09BE\u09A4\u09BF", std::nullopt},
      {"\u09B9\u09BE\u09A4\u09C0\u099F\u09BE", "\u09B9\u09BE\u09A4\u09BF\u099F\u09BE"},  // a suffix
      {"\u09AC\u09BE\u0999\u09B2\u09BE\u09A6\u09C7\u09B6", "\u09AC\u09BE\u0982\u09B2\u09BE\u09A6\u09C7\u09B6"},  // a word
      {"\u09AC\u09BE\u0999\u09B2\u09BE\u0995\u09BE\u09B6", std::nullopt},  // neither
      {"\u09B9\u09BE\u09A4\u09C0\u09DF", std::nullopt},  // a rest that begins with য়
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(fixes.fix(c.word, in_dictionary), c.fixed) << c.word;
  // A default-made object has no fixes and returns none even for a word listed above.
  EXPECT_FALSE(SpellingFixes().fix("\u09B9\u09BE\u09A4\u09C0", in_dictionary));
}

TEST(SuffixMap, ObjectsOfStringsEachKeyOnce) {
  auto map = read_suffix_map(R"({"der":"\u09A6\u09C7\u09B0","e":"\u09C7"})");
  ASSERT_TRUE(map.ok());
  EXPECT_EQ(map->at("der"), "\u09A6\u09C7\u09B0");
  EXPECT_EQ(bangla_suffixes(*map).size(), 2u);
  // In order: a repeated key, a value that is not a string, JSON that is not an object, cut-off
  // JSON and empty text.
  for (const char* bad : {R"({"e":"a","e":"b"})", R"({"e":1})", "[]", "{", ""}) {
    EXPECT_FALSE(read_suffix_map(bad).ok()) << bad;
  }
  // Pins the wording as well, which shows that the repeated key reaches the map reader and is not
  // merged during parsing.
  EXPECT_EQ(read_suffix_map(R"({"e":"a","e":"b"})").error().detail, "the suffix map gives \"e\" twice");
}

// The rows without a table include the neighbours of both ends of the letter range, gaps inside
// it, signs, and characters far outside the block.
TEST(BanglaLetterRoman, NamesTheTableOfEachLetter) {
  const struct {
    char32_t letter;
    const char* table;  // nullptr: none
  } cases[] = {
      {0x0985, "a"},   {0x0986, "aa"},        {0x098B, "rri"}, {0x0994, "ou"},
      {0x0995, "k"},   {0x0999, "nga"},       {0x099E, "nya"}, {0x09A0, "tth"},
      {0x09AF, "z"},   {0x09B9, "h"},         {0x09CE, "khandatta"},
      {0x09DC, "rr"},  {0x09DD, "rrh"},       {0x09DF, "y"},
      {0x0984, nullptr}, {0x098C, nullptr},   {0x098D, nullptr}, {0x09BE, nullptr},
      {0x09CD, nullptr}, {0x09BC, nullptr},   {0x09DE, nullptr}, {0x09E0, nullptr},
      {0x09F0, nullptr}, {U'k', nullptr},     {0x1F600, nullptr},
  };
  for (const auto& c : cases) {
    const auto table = bangla_letter_roman(c.letter);
    if (c.table) EXPECT_EQ(table, c.table) << std::hex << uint32_t(c.letter);
    else EXPECT_FALSE(table.has_value()) << std::hex << uint32_t(c.letter);
  }
  // Counting over the whole block catches a letter gained or lost that no row above names; adding
  // a table means changing this number.
  int named = 0;
  for (char32_t c = 0x0980; c <= 0x09FF; ++c) named += bangla_letter_roman(c).has_value();
  EXPECT_EQ(named, 47);
}

}  // namespace
}  // namespace kiv::core
