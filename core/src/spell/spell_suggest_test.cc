/*
 * Tests suggest and its candidate steps on checkers from fixture_checker, then calls the joining,
 * edit-distance and ranking helpers directly. Each checker test takes its own checker, and the
 * expected lists rest on the words and suffixes in that fixture. The tests follow the cases
 * suggest tells apart: a listed wrong spelling, a visarga, a split, a stem with a suffix, and
 * input that yields nothing.
 */
#include <gtest/gtest.h>

#include "core/src/base/utf.h"
#include "core/src/spell/spell_checker.h"
#include "core/src/testing/spell_engine.h"

namespace kiv::core {
namespace {

using testing::fixture_checker;
using Words = std::vector<std::string>;

bool has(const Words& list, std::string_view word) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

TEST(SpellSuggest, StandardSpellingComesFirstAndTheWrongOneGoes) {
  const auto checker = fixture_checker();
  const SpellSuggestions s = checker->suggest("বাড়ী");
  ASSERT_FALSE(s.suggestions.empty());
  EXPECT_EQ(s.suggestions.front(), "বাড়ি");
  EXPECT_EQ(s.all.front(), "বাড়ি");
  EXPECT_FALSE(has(s.suggestions, "বাড়ী"));
  EXPECT_FALSE(has(s.all, "বাড়ী"));
  // The standard spelling may also be found as a candidate; it must not be listed a second time.
  EXPECT_EQ(std::count(s.all.begin(), s.all.end(), "বাড়ি"), 1);
}

TEST(SpellSuggest, SingleHaMatchesItsOwnKey) {
  const auto checker = fixture_checker();
  EXPECT_EQ(checker->regex_candidates("hat"), Words{"হাত"});
  EXPECT_TRUE(has(checker->suggest("হাথ").suggestions, "হাত"));
  EXPECT_TRUE(has(checker->regex_candidates("mha"), "মহা"));
}

TEST(SpellSuggest, VisargaForAColon) {
  const auto checker = fixture_checker();
  const SpellSuggestions s = checker->suggest("নামঃ");
  // A known stem gives the colon form and nothing else, as near misses are not looked up for such
  // a word.
  EXPECT_EQ(s.suggestions, Words{"নাম:"});
  EXPECT_EQ(s.all, Words{"নাম:"});
  // The stem is not a known word here, so no colon form is offered and no split is found either.
  EXPECT_TRUE(checker->suggest("খাইঃ").all.empty());
}

TEST(SpellSuggest, TwoKnownWordsRunTogether) {
  const auto checker = fixture_checker();
  const SpellSuggestions s = checker->suggest("আমিভাত");
  // Neither a space nor a hyphen adds to the roman key, so both forms score 0 + 1 = 1 and byte
  // order puts the space first.
  EXPECT_EQ(s.suggestions, (Words{"আমি ভাত", "আমি-ভাত"}));
  EXPECT_EQ(s.all, s.suggestions);
}

TEST(SpellSuggest, NearMissOfAStemBeforeASuffix) {
  const auto checker = fixture_checker();
  // খাতো + ের: the stem is one edit from খাতা, the key "khater" fits no pattern.
  const SpellSuggestions s = checker->suggest("খাতোের");
  EXPECT_TRUE(has(s.all, "খাতা\u09DFের"));
  EXPECT_EQ(s.suggestions, s.all);  // no pattern candidate, so the near misses lead
  // With a pattern candidate the near misses stay out of the short list.
  const SpellSuggestions k = checker->suggest("কলোম");
  EXPECT_TRUE(has(k.suggestions, "কলম"));
  EXPECT_FALSE(has(k.suggestions, "কল"));
  EXPECT_TRUE(has(k.all, "কলম"));
}

TEST(SpellSuggest, EmptyWordAndOtherScripts) {
  const auto checker = fixture_checker();
  // These two checks have to precede add_word: an empty key builds an empty pattern, which would
  // match the empty word once it is listed.
  EXPECT_TRUE(checker->suggest("").all.empty());
  EXPECT_TRUE(checker->suggest("hello").all.empty());
  ASSERT_TRUE(checker->add_word("ক").ok());
  ASSERT_TRUE(checker->add_word("").ok());
  // Only user words of at most one character are one edit from nothing.
  EXPECT_EQ(checker->near_miss_candidates(""), (Words{"", "ক"}));
}

TEST(SpellSuggest, TooLargeAPatternOrWordGivesNoCandidatesAndNoWordOnStandardError) {
  const auto checker = fixture_checker();
  std::string long_word;
  // 32,000 characters, far beyond the length at which suggest returns early.
  for (int i = 0; i < 8000; ++i) long_word += "আমার";
  ::testing::internal::CaptureStderr();
  // Called directly, since suggest would turn away such long input before it reached the pattern
  // step.
  EXPECT_TRUE(checker->regex_candidates(std::string(4000, 'n')).empty());
  EXPECT_TRUE(checker->regex_candidates(std::string(40000, 'n')).empty());
  EXPECT_TRUE(checker->suggest(long_word).all.empty());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST(SpellSuggestHelpers, JoinWordParts) {
  struct Case {
    std::string_view stem, suffix, joined;
  } cases[] = {
      {"বই", "", "বই"},          {"রং", "ের", "রঙের"}, {"জগৎ", "ের", "জগতের"},
      {"খাতা", "ের", "খাতায়ের"}, {"খাতা", "দের", "খাতাদের"}, {"খাতো", "ো", "খাতোো"},
      {"কলম", "ের", "কলমের"},
  };
  for (const Case& c : cases) EXPECT_EQ(join_word_parts(c.stem, c.suffix), c.joined) << c.stem;
}

TEST(SpellSuggestHelpers, WithinOneEditAndRanking) {
  const std::u32string target = U"কলম";
  for (std::string_view near : {"কলম", "কল", "কলমে", "কালম", "খলম", "কমল"}) {
    // Holds the one-pass check against the full distance. The list covers equality, a deletion,
    // two insertions, a substitution and a swap, which is two edits.
    EXPECT_EQ(within_one_edit(target, near), edit_distance(target, utf8_to_utf32(near)) < 2) << near;
  }
  EXPECT_FALSE(within_one_edit(target, "ক"));
  EXPECT_EQ(edit_distance(U"", U"আমি"), 3u);
  // Equal rank keys keep byte order.
  EXPECT_EQ(rank_suggestions("কলম", {"খলম", "কলমা", "কলম"}), (Words{"কলম", "কলমা", "খলম"}));
  // The keys "kc" and "kg" are each one edit from "kk", another tie at 10, and গ sorts before চ.
  EXPECT_EQ(rank_suggestions("কক", {"কচ", "কগ"}), (Words{"কগ", "কচ"}));
}

}  // namespace
}  // namespace kiv::core
