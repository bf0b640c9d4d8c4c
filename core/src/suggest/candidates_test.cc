/*
 * Checks candidate generation from its small parts up to whole dictionary searches. The distance,
 * joining and table tests call plain functions, and the Generation tests run an engine built on
 * fixture data. The later tests hold the search automaton to the answers of the regular
 * expression, first on single patterns and then over the dictionary tables, where a plain scan
 * supplies the expected words and their order.
 */
#include "core/src/suggest/candidates.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/src/base/utf.h"
#include "core/src/suggest/dictionary_search.h"
#include "core/src/suggest/search_automaton.h"
#include "core/src/suggest/search_regex.h"
#include "core/src/testing/tiny_engine.h"

namespace kiv::core {
namespace {

std::u32string u32(std::string_view s) { return utf8_to_utf32(s); }

// আমি is three scalars but nine bytes in UTF-8, so counting bytes would give 9 in the first two
// checks.
TEST(EditDistance, CountsScalarsNotBytes) {
  EXPECT_EQ(edit_distance(u32(""), u32("আমি")), 3u);
  EXPECT_EQ(edit_distance(u32("আমি"), u32("")), 3u);
  EXPECT_EQ(edit_distance(u32("আমি"), u32("আমি")), 0u);
  EXPECT_EQ(edit_distance(u32("আমি"), u32("আমা")), 1u);
  // Two substitutions, k to s and e to i, and an added g make 3.
  EXPECT_EQ(edit_distance(u32("kitten"), u32("sitting")), 3u);
}

// The arguments are not interchangeable. Dropping three plain characters costs 3 × 1.5 = 4.5,
// while adding three costs 3; the আমি and আমিই pair shows the same with one character.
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

// Sizes and single entries are checked by position, so reordering or extending the rows for a or m
// in the table fails here.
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

namespace kiv::core {
namespace {

class Generation : public ::testing::Test {
 protected:
  // The test framework makes a new fixture object for each test, so no engine is shared between
  // tests.
  std::shared_ptr<Engine> engine_ = testing::make_engine(testing::fixture_engine_data());
};

// Looks at the word alone, so a test can ask for a candidate without fixing its distance.
bool has(const std::vector<Candidate>& candidates, std::string_view word) {
  return std::any_of(candidates.begin(), candidates.end(), [&](const Candidate& c) { return c.word == word; });
}

TEST_F(Generation, ClosestToThePlainConversionFirst) {
  const auto candidates = engine_->generate_candidates("bangla");
  ASSERT_FALSE(candidates.empty());
  // The plain conversion of "bangla" is itself a dictionary word, hence distance 0 and first
  // place.
  EXPECT_EQ(candidates[0], (Candidate{"বাংলা", 0}));
  // Only distances are compared, so candidates at equal distance may stand in either order.
  EXPECT_TRUE(std::is_sorted(candidates.begin(), candidates.end(),
                             [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; }));
  EXPECT_EQ(engine_->first_candidates("bangla")[0], "বাংলা");
}

// The first character decides: "1ami" and "(ami" hold letters, but generation does not skip ahead
// to them.
TEST_F(Generation, NothingForEmptyOrNonLetterStarts) {
  EXPECT_TRUE(engine_->generate_candidates("").empty());
  EXPECT_TRUE(engine_->generate_candidates("1ami").empty());
  EXPECT_TRUE(engine_->generate_candidates("(ami").empty());
}

TEST_F(Generation, StemsJoinTheirSuffixes) {
  EXPECT_TRUE(has(engine_->generate_candidates("amike"), "আমিকে"));
  EXPECT_TRUE(has(engine_->generate_candidates("amider"), "আমিদের"));
  // বাংলাদেশ + ে is also a dictionary word: listed once.
  const auto words = engine_->generate_candidates("bangladeshe");
  // Counting by word alone also catches a duplicate that carries a different distance.
  EXPECT_EQ(std::count_if(words.begin(), words.end(), [](const Candidate& c) { return c.word == "বাংলাদেশে"; }), 1);
}

// A failed pattern is a normal state: ok() reports it, and matches() answers false instead of
// failing.
TEST(SearchRegex, APatternThatDoesNotCompileMatchesNothing) {
  EXPECT_FALSE(SearchRegex("^(?:(ক)$").ok());
  EXPECT_FALSE(SearchRegex("^(?:(ক)$").matches("ক"));
  // Sound syntax, but the nested repeats multiply to a million copies, which is more than RE2
  // accepts.
  EXPECT_FALSE(SearchRegex("^(?:((ক|খ){1000}){1000})$").ok());
  EXPECT_TRUE(SearchRegex("^(?:ক(া)?)$").matches("কা"));
  // The anchors make a match cover the whole word, so the second ক is not ignored.
  EXPECT_FALSE(SearchRegex("^(?:ক(া)?)$").matches("কাক"));
  // Past the pattern limit nothing is compiled, and RE2 says nothing.
  std::string huge = "^(?:";
  while (huge.size() <= kMaxRegexPattern) huge += "(ক|খ)";
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(SearchRegex(huge + ")$").ok());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace kiv::core

namespace kiv::core {
namespace {

// The automaton must accept exactly what the regular expression accepts.
TEST(SearchAutomaton, MatchesWhatTheRegularExpressionMatches) {
  // Words carry no expected answer, since the regular expression supplies it. Each list can
  // therefore mix words that match with words that do not.
  struct Case {
    const char* pattern;
    std::vector<const char*> words;
  } cases[] = {
      {"ক(া)?", {"ক", "কা", "কাক", "", "া"}},
      {"(([ওোঅ]|(অ্য)|(য়ো?))?)", {"", "ও", "ো", "অ্য", "য়", "য়ো", "য়োো", "অ"}},
      {"ক(া|ি|)ল", {"কল", "কাল", "কিল", "কুল", "কা"}},
      {"[‌‍]?(্য)?া", {"া", "\u200cা", "\u200d্যা", "্য", "\u200c\u200cা"}},
      {"(হ|ঃ|(হ্‌?))", {"হ", "ঃ", "হ্", "হ্\u200c", "হহ", ""}},
      {"", {"", "ক"}},
      {"()|ক", {"", "ক", "কক"}},
      {"ab c", {"ab c", "abc"}},
      {"ক??", {"ক"}},   // lazy: left to the regular expression
      {"ক{2}", {"কক"}},  // a counted repeat: likewise
      {"(ক", {"ক"}},     // does not compile: matches nothing
      {"ক)", {"ক"}},
      {"[ক-খ]", {"খ"}},
      {"?ক", {"ক"}},
  };
  for (const Case& c : cases) {
    // The group keeps the anchors around the whole pattern. Without it, "()|ক" would tie ^ to the
    // first alternative and $ to the second. CompiledSearch takes the bare pattern.
    const SearchRegex regex("^(?:" + std::string(c.pattern) + ")$");
    const CompiledSearch search(c.pattern);
    for (const char* word : c.words) {
      EXPECT_EQ(search.matches(word), regex.matches(word)) << c.pattern << " / " << word;
    }
  }
}

// Being refused is not an error in the pattern: "ক*" and "ক+" are sound but outside what the
// automaton handles. The list also holds broken patterns such as "(ক", which must be refused too.
TEST(SearchAutomaton, TakesOnlyThePatternsTheRulesWrite) {
  for (const char* taken : {"ক", "(ক|খ)?", "[কখ]া", "", "(ক|)", "ab c"}) {
    EXPECT_TRUE(SearchAutomaton::compile(taken)) << taken;
  }
  // Balanced and valid, so only the depth of 200 groups can be the reason for refusing it.
  const std::string deep = std::string(200, '(') + "ক" + std::string(200, ')');
  // The byte 0xFF never occurs in UTF-8.
  const std::string invalid_utf8 = "ক\xff";
  for (const std::string& left : std::vector<std::string>{"ক*", "ক+", "ক{2}", "ক??", "(?:ক)", ".", "^ক", "ক$", "\\d", "[^ক]", "[ক-খ]",
                                "[]", "[ক", "(ক", "ক)", "ক]", "?", "ক\n", deep, invalid_utf8}) {
    EXPECT_FALSE(SearchAutomaton::compile(left)) << left;
  }
  // One byte past the limit, made of plain letters, so length is the only ground for refusal.
  EXPECT_FALSE(SearchAutomaton::compile(std::string(kMaxAutomatonPattern + 1, 'k')));
}

// Tree searches must find exactly what a scan of the whole tables finds,
// in the same order: the words matched whole and the longer words that
// begin with a match.
TEST(DictionarySearch, FindsWhatAWholeScanFinds) {
  // The engine and the scan below read the same data, so a difference in results comes from the
  // searching.
  const EngineData data = testing::fixture_engine_data();
  auto engine = testing::make_engine(data);
  auto search = parse_rule_file(data.search_rules, true);
  ASSERT_TRUE(search.ok());
  std::vector<std::string> romans = {"a", "o", "oo", "ba", "ban", "bang", "bangl", "bangla", "banglade",
                                     "bangladesh", "ami", "amar", "amader", "kor", "kore", "khub", "kotha",
                                     "shob", "bhalo", "bhalobasha", "ngk", "d", "dh", "dhaka", "shikkha", "Ami",
                                     "rri", "t``", "x", "bangladeshbangladeshbangladesh"};
  // Long texts whose patterns come near the automaton's limit, and pass it.
  std::string chchh;
  for (int i = 0; i < 25; ++i) chchh += "chchh";
  romans.insert(romans.end(), {std::string(200, 'o'), std::string(600, 'o'), chchh});
  // These two lines make sure the long texts fall on both sides of the limit: 200 letters still
  // compile and 600 do not. If the limit or the rules change, they fail before the loop quietly
  // loses one of the two cases.
  EXPECT_TRUE(SearchAutomaton::compile(parse_phonetic(*search, std::string(200, 'o'))));
  EXPECT_FALSE(SearchAutomaton::compile(parse_phonetic(*search, std::string(600, 'o'))));
  for (const std::string& roman : romans) {
    const std::string pattern = parse_phonetic(*search, roman);
    const SearchRegex whole_regex("^(?:" + pattern + ")$");
    // The .+ asks for at least one more character after a match. A word can be in both lists: with
    // ক(া)?, the word কা matches whole and also as ক with something after it.
    const SearchRegex longer_regex("^(?:" + pattern + ").+$");
    // Where the automaton serves, the regular expression would have run.
    if (SearchAutomaton::compile(pattern)) {
      EXPECT_TRUE(whole_regex.ok() && longer_regex.ok()) << roman;
    }
    std::vector<std::string> whole;
    std::vector<uint32_t> longer;
    const auto tables = first_letter_tables(static_cast<unsigned char>(roman[0]));
    for (std::string_view name : tables) {
      const TableRange range = data.dictionary.table(name);
      for (uint32_t i = range.first; i < range.first + range.count; ++i) {
        const std::string_view word = data.dictionary.word(i);
        // The same word may be met in more than one table, so only its first find is kept, in scan
        // order. The longer words are kept as indexes, without this check.
        if (whole_regex.matches(word) && std::find(whole.begin(), whole.end(), word) == whole.end()) {
          whole.emplace_back(word);
        }
        if (longer_regex.matches(word)) longer.push_back(i);
      }
    }
    EXPECT_EQ(engine->dictionary_matches(roman), whole) << roman;
    const CompiledSearch compiled(pattern);
    // Comparing the vectors checks the order as well as the content.
    EXPECT_EQ(compiled.search(data.dictionary, tables, SearchAutomaton::Reach::kLonger), longer) << roman;
  }
}

}  // namespace
}  // namespace kiv::core
