/*
 * Tests the word list against a small fixture document, and loads the built-in list once. The list
 * tests make edits with word(), pass them to set_edits or upsert, and compare the merged lookups,
 * the rows or the edit list itself. The inflection tests run tables of inputs and expected results
 * and need no list. The 11 built-in words, their keys and some of their spellings come from the
 * fixture file, so a change there can mean changing the expectations here.
 */
#include "core/src/suggest/english_words.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/src/records/words.h"

namespace kiv::core {
namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;  // en, status

// Each call parses the file anew, so edits made in one test do not reach another. EXPECT is used
// because ASSERT works only in functions that return void.
EnglishWords fixture() {
  // Binary mode hands the bytes to the parser without line-end translation.
  std::ifstream in(std::string(KIV_TESTDATA_DIR) + "/english-words.json", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  Result<EnglishWords> words = EnglishWords::load(s.str());
  EXPECT_TRUE(words.ok());
  return std::move(words).value();
}

EnglishWord word(std::string en, std::vector<std::string> bn, bool bangla_first = false,
                 bool checked = false, bool removed = false) {
  // The values are matched by position, so the three flags must keep this order; two swapped bools
  // would still compile.
  return EnglishWord{std::move(en), std::move(bn), bangla_first, checked, removed};
}

Rows statuses(const std::vector<EnglishRow>& rows) {
  Rows out;
  for (const EnglishRow& r : rows) out.emplace_back(r.word.en, r.status);
  return out;
}

// The reference points into `rows`, so the vector must outlive it. A missing word records a
// failure and gives the first row, which lets the test go on but needs at least one row.
const EnglishRow& row_of(const std::vector<EnglishRow>& rows, std::string_view en) {
  for (const EnglishRow& r : rows) {
    if (r.word.en == en) return r;
  }
  ADD_FAILURE() << "no row " << en;
  return rows.front();
}

TEST(EnglishWords, LoadNormalisesAndGivesShippedRowsInOrder) {
  const EnglishWords words = fixture();
  EXPECT_EQ(words.shipped_size(), 11u);
  // য় written as U+09AF U+09BC is stored as U+09DF.
  ASSERT_NE(words.merged("india"), nullptr);
  // The whole list is compared, so this also shows that the word has exactly one spelling.
  EXPECT_EQ(words.merged("india")->bn, std::vector<std::string>{"ইন্ডি\u09DF\u09BE"});
  const std::vector<EnglishRow> rows = words.rows();
  ASSERT_EQ(rows.size(), 11u);
  EXPECT_EQ(rows.front().word.en, "able");
  EXPECT_EQ(rows.back().word.en, "zurich");
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].status, "shipped");
    if (i > 0) {
      // Strictly less rules out repeated keys as well as a wrong order.
      EXPECT_LT(rows[i - 1].word.en, rows[i].word.en);
    }
  }
  // The flag has to survive normalising, which rewrites just the key and the spellings.
  EXPECT_TRUE(row_of(rows, "age").word.bangla_first);
}

TEST(EnglishWords, DamagedDocumentNamesTheList) {
  // The spelling is a plain string where a list is expected, so the JSON is well formed but does
  // not fit the record.
  Result<EnglishWords> words = EnglishWords::load(R"([{"en": "able", "bn": "এবল"}])");
  ASSERT_FALSE(words.ok());
  // Searching backwards from position 0 can match just at the start, which makes this a prefix
  // test.
  EXPECT_EQ(words.error().detail.rfind("english-words.json", 0), 0u);
}

TEST(EnglishWords, Normalisation) {
  // Accented letters are dropped, not turned into their base letter: "ÀB" gives "b". A Bangla word
  // leaves an empty key.
  const std::pair<std::string, std::string> keys[] = {
      {"New York", "newyork"}, {"e-mail", "email"}, {" E-Mail ", "email"},
      {"Café42", "caf"},       {"ÀB", "b"},         {"স্কুল", ""},
  };
  for (const auto& [text, key] : keys) EXPECT_EQ(normalize_english_key(text), key) << text;

  // All three nukta pairs are covered at once, with a space before and a tab after to be trimmed.
  EXPECT_EQ(normalize_bangla_spelling(" \u09A1\u09BC\u09BE\u09A2\u09BC\u09AF\u09BC \t"),
            "\u09DC\u09BE\u09DD\u09DF");
  // The joiner stays only between র and the virama, where it makes the য-phala.
  const std::pair<std::string, std::string> joiners[] = {
      {"র\u200D\u09CDয\u200C", "র\u200D\u09CDয"},
      {"\u200Dর\u200D\u200D\u09CDযাম\u200D", "র\u200D\u09CDযাম"},
      {"ক\u200D\u09CDষ", "ক\u09CDষ"},
      {"র\u200Dা", "রা"},
      {"কার\u09CDয", "কার\u09CDয"},
  };
  for (const auto& [text, normal] : joiners) EXPECT_EQ(normalize_bangla_spelling(text), normal) << text;
  EXPECT_EQ(normalize_bangla_spelling(" লস অ্যাঞ্জেলেস "), "লস অ্যাঞ্জেলেস");

  // Trimming makes the first two spellings equal, so one remains, the blank one goes, and the
  // order of the rest is kept.
  const EnglishWord w = normalize_english_word(word("School", {" স্কুল ", "স্কুল", " ", "ইস্কুল"}, true));
  EXPECT_EQ(w, word("school", {"স্কুল", "ইস্কুল"}, true));
}

TEST(EnglishWords, EditsChangeMergedViewAndRowStatus) {
  EnglishWords words = fixture();
  words.set_edits({
      word("Age", {"এজ"}, false),                 // banglaFirst differs: changed
      word("school", {"স্কুল"}, false, false, true),  // removed
      word("email", {" "}),                        // no spelling left: removed
      word("able", {"এবল"}, false, true),          // only checked: still shipped
      word("x", {"একস"}),                          // replaced twice; the later wins
      word("x", {"এক্স", "একস"}),
      word("New Word", {"নিউ ওয়ার্ড"}),           // added
      word("ghost", {"ঘোস্ট"}, false, false, true),  // not built in, removed: nothing
      word("42", {"বিয়াল্লিশ"}),                   // no letter: dropped
  });
  // Nine edits go in and "42" is dropped. Both edits of "x" and the one for "ghost" are still
  // stored, though they do not all show in the merged view.
  EXPECT_EQ(words.edits().size(), 8u);

  EXPECT_FALSE(words.merged("age")->bangla_first);
  EXPECT_EQ(words.merged("school"), nullptr);
  EXPECT_EQ(words.merged("email"), nullptr);
  // Both edits of "x" were applied in order, so the spellings are those of the second, not a
  // union.
  EXPECT_EQ(words.merged("x")->bn, (std::vector<std::string>{"এক্স", "একস"}));
  ASSERT_NE(words.merged("newword"), nullptr);
  EXPECT_EQ(words.merged("ghost"), nullptr);
  // The built-in entry stays what it was.
  EXPECT_EQ(words.shipped("school")->bn, std::vector<std::string>{"স্কুল"});

  const std::vector<EnglishRow> rows = words.rows();
  // Twelve rows are the 11 built-in words plus "newword". Removed built-in words keep their rows,
  // while "ghost", neither built in nor in effect, has none.
  EXPECT_EQ(statuses(rows), (Rows{{"able", "shipped"},
                                  {"academic", "shipped"},
                                  {"age", "changed"},
                                  {"china", "shipped"},
                                  {"email", "removed"},
                                  {"india", "shipped"},
                                  {"losangeles", "shipped"},
                                  {"newword", "added"},
                                  {"school", "removed"},
                                  {"usa", "shipped"},
                                  {"x", "changed"},
                                  {"zurich", "shipped"}}));
  // The status is "shipped", but the row is taken from the edit, so the user's mark is not lost.
  EXPECT_TRUE(row_of(rows, "able").word.checked);
  // A removed row shows the built-in spellings.
  EXPECT_EQ(row_of(rows, "email").word.bn.size(), 3u);
  // The row carries the built-in entry, whose own flag is unset; the removal shows in the status
  // alone.
  EXPECT_FALSE(row_of(rows, "school").word.removed);

  // Giving no edits must undo the earlier ones completely, in both directions: removed words
  // return and added words go.
  words.set_edits({});
  EXPECT_TRUE(words.edits().empty());
  EXPECT_NE(words.merged("school"), nullptr);
  EXPECT_EQ(words.merged("newword"), nullptr);
}

TEST(EnglishWords, UpsertKeepsOnlyEditsThatDiffer) {
  const EnglishWords words = fixture();
  // The list starts unsorted and with a raw key, "Age", which upsert has to match with "age".
  std::vector<EnglishWord> edits = {word("zebra", {"জেব্রা"}), word("Age", {"এইজ"})};

  // Once normalised, this word equals the built-in entry, so the old edit goes and no new one
  // takes its place.
  EnglishWords::upsert(edits, words.shipped("age"), word("AGE", {" এজ "}, true));
  EXPECT_EQ(edits, (std::vector<EnglishWord>{word("zebra", {"জেব্রা"})}));  // back to built-in

  // The next two calls each differ from the built-in entry in one flag, and both must leave an
  // edit.
  EnglishWords::upsert(edits, words.shipped("age"), word("age", {"এজ"}, false));
  EnglishWords::upsert(edits, words.shipped("able"), word("able", {"এবল"}, false, true));
  // Neither a removal nor a word with just an empty spelling leaves an edit when there is no
  // built-in entry to override.
  EnglishWords::upsert(edits, std::nullopt, word("ghost", {"ঘোস্ট"}, false, false, true));
  EnglishWords::upsert(edits, std::nullopt, word("nothing", {""}));
  EXPECT_EQ(edits, (std::vector<EnglishWord>{word("able", {"এবল"}, false, true),
                                             word("age", {"এজ"}, false),
                                             word("zebra", {"জেব্রা"})}));

  // The list made by upsert is passed on to set_edits to show that they fit together: the edit of
  // "able" is stored for its flag, yet its row reads "shipped".
  EnglishWords merged = fixture();
  merged.set_edits(edits);
  const std::vector<EnglishRow> rows = merged.rows();
  EXPECT_EQ(row_of(rows, "able").status, "shipped");
  EXPECT_EQ(row_of(rows, "age").status, "changed");
  EXPECT_EQ(row_of(rows, "zebra").status, "added");
}

TEST(EnglishWords, ShippedLooksUpTheNormalisedKey) {
  const EnglishWords words = fixture();
  // ASSERT stops the test here, because the next line dereferences the optional.
  ASSERT_TRUE(words.shipped(" E-Mail ").has_value());
  EXPECT_EQ(words.shipped(" E-Mail ")->en, "email");
  // "123" and the empty text both normalise to the empty key, under which no entry is stored.
  EXPECT_FALSE(words.shipped("123").has_value());
  EXPECT_FALSE(words.shipped("").has_value());
}

TEST(EnglishWords, BuiltInListLoads) {
  Result<EnglishWords> words = EnglishWords::load_builtin();
  ASSERT_TRUE(words.ok()) << words.error().detail;
  // Only a non-empty list is asked for, so words can be added to it without touching this test.
  EXPECT_GT(words->shipped_size(), 0u);
}

TEST(EnglishInflections, PlainCase) {
  // Digits and hyphens after the first letter do not count, so "x2" and "A-b" pass, while "3d"
  // fails on its first character. "ab-C" fails because a capital follows a small first letter.
  const std::pair<std::string, bool> cases[] = {
      {"", false},     {"3d", false},     {"iPhone", false}, {"sChool", false}, {"ScHool", false},
      {"PC", true},    {"x", true},       {"Kiss", true},    {"school", true},  {"SCHOOL", true},
      {"x2", true},    {"A-b", true},    {"ab-C", false},   {"স্কুল", false},
  };
  for (const auto& [text, plain] : cases) EXPECT_EQ(is_plain_case(text), plain) << text;
}

TEST(EnglishInflections, StemsInOrder) {
  // The pairs are compared in order, since callers try them in that order. "used" has one reading
  // because "us" is below the three-byte minimum, and "kiss" has none because a second s is not
  // taken for an ending.
  const std::pair<std::string, Rows> cases[] = {
      {"schools", {{"school", "স"}}},
      {"cities", {{"city", "জ"}, {"citie", "স"}}},
      {"cried", {{"cry", "ড"}, {"cri", "ড"}, {"crie", "ড"}}},
      {"boxes", {{"box", "েস"}, {"boxe", "স"}}},
      {"watches", {{"watch", "েস"}, {"watche", "স"}}},
      {"wishes", {{"wish", "েস"}, {"wishe", "স"}}},
      {"playing", {{"play", "িং"}, {"playe", "িং"}}},
      {"running", {{"runn", "িং"}, {"runne", "িং"}, {"run", "িং"}}},
      {"seeing", {{"see", "িং"}, {"seee", "িং"}}},
      {"wanted", {{"want", "েড"}, {"wante", "ড"}}},
      {"added", {{"add", "েড"}, {"adde", "ড"}}},
      {"used", {{"use", "ড"}}},
      {"stopped", {{"stopp", "ড"}, {"stoppe", "ড"}, {"stop", "ড"}}},
      {"kiss", {}},
      {"ed", {}},
      {"bed", {}},
      {"s", {}},
      {"", {}},
      // Equal bytes of one multi-byte character are not a doubled letter.
      {"\u0995\u0995ing", {{"\u0995\u0995", "িং"}, {"\u0995\u0995e", "িং"}}},
  };
  for (const auto& [w, expected] : cases) EXPECT_EQ(english_inflections(w), expected) << w;
}

TEST(EnglishInflections, JoinSuffix) {
  // The joining letter needs a vowel on both sides: প্লে takes it before িং but not before স, and
  // a spelling that ends in a virama does without it. An empty suffix returns the spelling
  // unchanged.
  const std::tuple<std::string, std::string, std::string> cases[] = {
      {"প্লে", "িং", "প্লে\u09DFিং"},
      {"স্কুল", "স", "স্কুলস"},
      {"সিটি", "জ", "সিটিজ"},
      {"টিভি", "েস", "টিভি\u09DFেস"},
      {"এ", "িং", "এ\u09DFিং"},          // independent vowel
      {"ব\u09D7", "েড", "ব\u09D7\u09DFেড"},  // au length mark
      {"ক\u09CD", "িং", "ক\u09CDিং"},        // virama: no joining letter
      {"প্লে", "স", "প্লেস"},       // consonant suffix
      {"স্কুল", "", "স্কুল"},
  };
  for (const auto& [spelling, suffix, joined] : cases) {
    EXPECT_EQ(join_english_suffix(spelling, suffix), joined) << spelling << "+" << suffix;
  }
}

}  // namespace
}  // namespace kiv::core
