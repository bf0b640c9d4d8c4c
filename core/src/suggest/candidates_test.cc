#include "core/src/suggest/candidates.h"

#include <gtest/gtest.h>

#include "core/src/base/utf.h"

namespace kiv::core {
namespace {

std::u32string u32(std::string_view s) { return utf8_to_utf32(s); }

TEST(EditDistance, CountsScalarsNotBytes) {
  EXPECT_EQ(edit_distance(u32(""), u32("আমি")), 3u);
  EXPECT_EQ(edit_distance(u32("আমি"), u32("")), 3u);
  EXPECT_EQ(edit_distance(u32("আমি"), u32("আমি")), 0u);
  EXPECT_EQ(edit_distance(u32("আমি"), u32("আমা")), 1u);
  EXPECT_EQ(edit_distance(u32("kitten"), u32("sitting")), 3u);
}

TEST(TypingDistance, DroppingPlainCharactersCostsMoreThanAdding) {
  EXPECT_FLOAT_EQ(typing_distance(u32("abc"), u32("")), 4.5f);
  EXPECT_FLOAT_EQ(typing_distance(u32(""), u32("abc")), 3.0f);
  EXPECT_FLOAT_EQ(typing_distance(u32("আমি"), u32("আমি")), 0.0f);
  EXPECT_FLOAT_EQ(typing_distance(u32("আমি"), u32("আমিই")), 1.0f);
  EXPECT_FLOAT_EQ(typing_distance(u32("আমিই"), u32("আমি")), 1.5f);
  EXPECT_FLOAT_EQ(typing_distance(u32("আমি"), u32("আমা")), 1.0f);
}

TEST(JoinSuffix, Rules) {
  struct Case {
    const char* stem;
    const char* suffix;
    const char* joined;
  } cases[] = {
      {"মা", "ে", "মা\u09DFে"},      // vowel sign + vowel sign
      {"এ", "ে", "এ\u09DFে"},        // independent vowel + vowel sign
      {"বাংলা", "টা", "বাংলাটা"},  // no vowel sign at the suffix's start
      {"রং", "ের", "রঙের"},      // final anusvara
      {"জগৎ", "ের", "জগতের"},    // final khanda ta
      {"বই", "টা", "বইটা"},
      {"", "টা", "টা"},
      {"বই", "", "বই"},
  };
  for (const Case& c : cases) EXPECT_EQ(join_suffix(c.stem, c.suffix), c.joined) << c.stem << c.suffix;
}

TEST(FirstLetterTables, ByFoldedFirstLetter) {
  const auto a = first_letter_tables('a');
  ASSERT_EQ(a.size(), 7u);
  EXPECT_EQ(a[0], "a");
  EXPECT_EQ(a[6], "y");
  EXPECT_EQ(first_letter_tables('M').size(), 2u);
  EXPECT_EQ(first_letter_tables('m')[0], "h");
  EXPECT_TRUE(first_letter_tables('1').empty());
  EXPECT_TRUE(first_letter_tables(U'আ').empty());
}

}  // namespace
}  // namespace kiv::core
