/*
 * Tests tokenizing, acceptance and the process-wide instance against a small fixture dictionary.
 * Most cases take a checker of their own from fixture_checker, so words added in one test do not
 * reach another. Expected places are UTF-16 offsets with the end exclusive.
 */
#include "core/src/spell/spell_checker.h"

#include <gtest/gtest.h>

#include "core/src/testing/spell_engine.h"

namespace kiv::core {
namespace {

using testing::fixture_checker;

// The flags are set by position: single letters, numbers, Assamese, ancient letters. With all of
// them off, no word is skipped unchecked.
constexpr SpellOptions kNoSkips{false, false, false, false};

std::vector<std::string> rejected(const SpellChecker& checker, std::string_view text,
                                  const SpellOptions& options = kNoSkips) {
  std::vector<std::string> words;
  for (const SpellIssue& issue : checker.check(text, options)) words.push_back(issue.word);
  return words;
}

TEST(SpellTokenize, WordsAndUtf16Offsets) {
  EXPECT_TRUE(spell_tokenize("Hello, world 0-9 !?").empty());
  EXPECT_EQ(spell_tokenize("😀 ক"), (std::vector<SpellIssue>{{"ক", 3, 4}}));
  // The x ends the first word at 3 and takes one unit itself, so the second starts at 4.
  EXPECT_EQ(spell_tokenize("আমিxভাত"), (std::vector<SpellIssue>{{"আমি", 0, 3}, {"ভাত", 4, 7}}));
  // Joiners stay inside the word; digits and ৺ are word characters, the danda is not.
  EXPECT_EQ(spell_tokenize("র\u200d্য ১২৩।৺"),
            (std::vector<SpellIssue>{{"র\u200d্য", 0, 4}, {"১২৩", 5, 8}, {"৺", 9, 10}}));
}

TEST(SpellCheck, ReportsUnknownWordsWithTheirPlaces) {
  const auto checker = fixture_checker();
  EXPECT_EQ(checker->check("আমি ভাতো খাই 😀 কলম", kNoSkips),
            (std::vector<SpellIssue>{{"ভাতো", 4, 8}, {"খাই", 9, 12}}));
  EXPECT_TRUE(checker->check("", kNoSkips).empty());
}

TEST(SpellCheck, ListedWrongSpellingIsReportedUntilTheUserAddsIt) {
  const auto checker = fixture_checker();
  // Shows that the word is in the dictionary, so the rejection below can come only from the
  // spelling fixes.
  ASSERT_TRUE(checker->in_dictionary("বাড়ী"));
  EXPECT_EQ(rejected(*checker, "বাড়ী বাড়ি"), std::vector<std::string>{"বাড়ী"});
  ASSERT_TRUE(checker->add_word("বাড়ী").ok());
  EXPECT_TRUE(rejected(*checker, "বাড়ী বাড়ি").empty());
}

TEST(SpellCheck, Options) {
  const auto checker = fixture_checker();
  // ঞি has two units and so is no single letter. ৳ is a word character that is_ancient leaves out,
  // while ৺ is one it includes.
  struct Case {
    std::string_view word;
    SpellOptions options;
    bool accepted;
  } cases[] = {
      {"ঙ", {true, false, false, false}, true},   {"ঙ", kNoSkips, false},
      {"ঞি", {true, false, false, false}, false}, {"১২৩", {false, true, false, false}, true},
      {"ক২", {false, true, false, false}, true},  {"১২৩", kNoSkips, false},
      {"ৰং", {false, false, true, false}, true},  {"ৰং", kNoSkips, false},
      {"ঌক", {false, false, false, true}, true},  {"৳", {false, false, false, true}, false},
      {"৺", {false, false, false, true}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(checker->is_accepted(c.word, c.options), c.accepted) << c.word;
}

TEST(SpellCheck, KnownStemBeforeAKnownSuffix) {
  const auto checker = fixture_checker();
  for (std::string_view word : {"বইগুলো", "নামের", "রঙের", "জগতের", "কলমদের"}) {
    EXPECT_TRUE(checker->is_known_word(word)) << word;
  }
  // গুলো is a suffix with no stem before it, and খাই, the stem of the last word, is itself
  // reported in an earlier test.
  for (std::string_view word : {"বইগুলা", "গুলো", "খাইের"}) {
    EXPECT_FALSE(checker->is_known_word(word)) << word;
  }
}

TEST(SpellCheck, SeparateNuktaIsCheckedAsTheOneLetterButReportedAsWritten) {
  const auto checker = fixture_checker();
  // ড + nukta + ি is checked as the dictionary's ড়ি.
  EXPECT_TRUE(rejected(*checker, "বাড\u09BCি").empty());
  // The separate nukta counts as a unit of its own: খ, া, য, nukta and া fill 2 to 7.
  EXPECT_EQ(checker->check("ক খায\u09BCা", kNoSkips),
            (std::vector<SpellIssue>{{"খায\u09BCা", 2, 7}}));
  ASSERT_TRUE(checker->add_word("খা\u09DFা").ok());
  EXPECT_TRUE(checker->check("ক খায\u09BCা", kNoSkips).empty());
}

TEST(SpellChecker, ProcessWideInstanceKeepsTheFirstEngine) {
  // Holds only while nothing earlier in the process has passed an engine, since the instance is
  // never reset.
  EXPECT_EQ(spell_checker(nullptr), nullptr);
  SpellChecker* first = spell_checker(testing::fixture_spell_engine());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(spell_checker(testing::fixture_spell_engine()), first);
  EXPECT_EQ(spell_checker(nullptr), first);
}

}  // namespace
}  // namespace kiv::core
