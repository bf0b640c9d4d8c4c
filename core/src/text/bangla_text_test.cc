/*
 * Tables of input and expected output pin down normalisation, grouping and the next-word context,
 * with most rows on joiners, separators and line ends, where the three are easiest to break.
 */
#include "core/src/text/bangla_text.h"

#include <gtest/gtest.h>

namespace kiv::core {
namespace {

using Groups = std::vector<WordGroup>;
using Words = std::vector<std::string>;

// The escapes spell out the two-part forms, which look the same as the composed ones on screen.
TEST(NormalizeBanglaText, ComposesTwoPartLettersAndDropsTheJoiner) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"\u09A1\u09BC", "\u09DC"},
      {"\u09A2\u09BC\u09AF\u09BC", "\u09DD\u09DF"},
      {"\u0995\u09C7\u09BE", "\u0995\u09CB"},
      {"\u0995\u09C7\u09D7", "\u0995\u09CC"},
      {"\u09B0\u200D\u09CD\u09AF\u09BE\u09AC", "\u09B0\u09CD\u09AF\u09BE\u09AC"},
      {"\u09A1\u200D\u09BC", "\u09A1\u09BC"},  // the joiner goes, the parts stay apart
      {"\u09AC\u09BC", "\u09AC\u09BC"},
      {"\u09BC\u09BE", "\u09BC\u09BE"},
      {"ab\xFF", "ab\xFF"},  // malformed bytes are kept
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(normalize_bangla_text(c.in), c.out) << c.in;
}

TEST(SplitBanglaWords, GroupsBreakAtSeparatorsAndLineEnds) {
  const struct {
    const char* text;
    Groups groups;
  } cases[] = {
      {"আমি ভাত খাই। তুমি?\nসে", {{"আমি", "ভাত", "খাই"}, {"তুমি"}, {"সে"}}},
      {"ক,খ", {{"ক"}, {"খ"}}},
      {"ক খ", {{"ক", "খ"}}},
      {"ক ১২ খ", {{"ক"}, {"খ"}}},
      {"রাম-শ্যাম", {{"রাম"}, {"শ্যাম"}}},
      {"ক\r\nখ\n", {{"ক"}, {"খ"}}},
      {"ক\u200B খ", {{"ক"}, {"খ"}}},
      {"ক \u200C \u200Cখ\u200C", {{"ক", "খ"}}},
      {"ক, \u200C খ", {{"ক"}, {"খ"}}},
      {"ক\u200Cখ", {{"ক\u200Cখ"}}},
      {"\u09A1\u09BC\u200D\u09BE", {{"\u09DC\u09BE"}}},
      {"hello 123, world!", {}},
      {"", {}},
      {"\n\n", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(split_bangla_words(c.text), c.groups) << c.text;
}

// Blank text gives no context without a line feed but the sentence start after one. A final
// non-joiner or digit also gives the sentence start, as neither counts as a letter.
TEST(NextWordContext, LastWordsOrSentenceStart) {
  const struct {
    const char* text;
    Words context;
  } cases[] = {
      {"আমি ভাত খাই", {"ভাত", "খাই"}},
      {"আমি ভাত খাই  ", {"ভাত", "খাই"}},
      {"খাই", {"খাই"}},
      {"ক, খ", {"খ"}},
      {"ক, খ গ", {"খ", "গ"}},
      {"আমি।", {"<s>"}},
      {"কাল কি হবে?", {"<s>"}},
      {"hello", {"<s>"}},
      {"ক১", {"<s>"}},
      {"ক\u200C", {"<s>"}},
      {"", {"<s>"}},
      {"   ", {}},
      {"x\n ", {"<s>"}},
      {"x\n", {"<s>"}},
      {"আমি তুমি।\nসে", {"সে"}},
      {"\u09A1\u09BC", {"\u09DC"}},
  };
  for (const auto& c : cases) EXPECT_EQ(next_word_context(c.text), c.context) << c.text;
}

}  // namespace
}  // namespace kiv::core
