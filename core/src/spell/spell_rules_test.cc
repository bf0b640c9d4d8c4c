/*
 * Tests the built-in rule document, the reader's error cases and both directions between Bangla
 * words and roman keys. Most expected patterns are put together from the document's own rows, so
 * they check how pieces are chosen and joined rather than the regex text. Separate cases run
 * finished patterns through RE2 against whole words.
 */
#include "core/src/spell/spell_rules.h"

#include <string>

#include <gtest/gtest.h>
#include <re2/re2.h>

namespace kiv::core {
namespace {

const SpellRules& rules() { return builtin_spell_rules(); }

// Finds a row by its exact piece, not by the first-fit rule of build_pattern. A missing piece is
// recorded as a failure and gives an empty string, so the test runs on.
std::string row(std::string_view piece) {
  for (const SpellRow& r : rules().letters.at(char32_t(piece[0]))) {
    if (r.piece == piece) return r.regex;
  }
  ADD_FAILURE() << "no row " << piece;
  return {};
}

std::string pattern(std::string_view key) {
  auto p = build_pattern(rules(), key);
  EXPECT_TRUE(p.ok());
  return p.ok() ? *p : std::string();
}

bool matches(std::string_view key, std::string_view word) {
  // The group keeps both anchors around the whole pattern; without it an alternation at the top
  // level would bind each anchor to one branch only.
  const RE2 re("^(?:" + pattern(key) + ")$");
  EXPECT_TRUE(re.ok()) << key;
  return RE2::FullMatch(word, re);
}

TEST(SpellRules, BuiltInDocumentHasEveryList) {
  // The counts and the first and last gate pin the built-in document, so an edit that adds or
  // removes entries has to change them here too.
  EXPECT_EQ(rules().digits.size(), 10u);
  EXPECT_EQ(rules().letters.size(), 26u);
  size_t rows = 0;
  for (const auto& [letter, list] : rules().letters) {
    rows += list.size();
    ASSERT_FALSE(list.empty());
    // Every list ends with the single letter, so every letter finds a row.
    EXPECT_EQ(list.back().piece, std::string(1, char(letter)));
    for (const SpellRow& r : list) {
      EXPECT_TRUE(RE2(r.regex).ok()) << r.piece;
      EXPECT_EQ(r.piece[0], char(letter));
    }
  }
  EXPECT_EQ(rows, 154u);
  ASSERT_EQ(rules().gates.size(), 47u);
  EXPECT_EQ(rules().gates.front(), (std::pair<std::string, std::string>{"a", "aor"}));
  EXPECT_EQ(rules().gates.back(), (std::pair<std::string, std::string>{"khandatta", "rt"}));
  EXPECT_EQ(rules().digits.at(U'6'), "((6)|(৬)|(ছয়))");
  // A doubled letter may stand for the plain one, so both rows carry the same regex.
  EXPECT_EQ(row("bb"), row("b"));
  EXPECT_EQ(row("ll"), row("l"));
}

TEST(SpellRules, PrintedRowsAndJoiners) {
  EXPECT_EQ(row("kh"), "((র্)?)((খ)|(ক্ষ)|(((র্)?)(ক)(্?)((র্)?)(হ|থ|ঃ|(হ্\u200c?))))");
  EXPECT_EQ(row("y"), "((র্)?)(য়|(ইয়)|([\u200d\u200c]?্য))");
  EXPECT_EQ(row("r"), rules().r_first);
}

TEST(SpellRules, ReadingRejectsBrokenDocuments) {
  const std::string good =
      R"({"inject":"","digits":{},"oFirst":"","rFirst":"","letters":{"a":[["a","x"]]},"gates":[]})";
  EXPECT_TRUE(read_spell_rules(good).ok());
  // substr(1) drops the opening brace, which splices an unknown key in front of a good document.
  EXPECT_TRUE(read_spell_rules(R"({"_source":"x",)" + good.substr(1)).ok());
  // In order: rFirst is missing, inject is given twice, inject is a number, a letter row has one
  // string instead of two, and text follows the document.
  for (const std::string& bad : {
           std::string(R"({"inject":"","digits":{},"oFirst":"","letters":{},"gates":[]})"),
           R"({"inject":"","inject":"",)" + good.substr(1),
           std::string(R"({"inject":1,"digits":{},"oFirst":"","rFirst":"","letters":{},"gates":[]})"),
           std::string(R"({"inject":"","digits":{},"oFirst":"","rFirst":"","letters":{"a":[["a"]]},"gates":[]})"),
           good + "x",
       }) {
    EXPECT_FALSE(read_spell_rules(bad).ok()) << bad;
  }
}

TEST(SpellRules, PatternsOfKeys) {
  const std::string& inject = rules().inject;
  EXPECT_EQ(pattern("o"), rules().o_first + inject);
  EXPECT_EQ(pattern("ko"), row("k") + inject + row("o") + inject);
  // Three letters but a single piece, hence one inject; "klm" below has three pieces and three
  // injects.
  EXPECT_EQ(pattern("kkh"), row("kkh") + inject);
  EXPECT_EQ(pattern("klm"), row("k") + inject + row("l") + inject + row("m") + inject);
  EXPECT_EQ(pattern("x1"), row("x") + inject + rules().digits.at(U'1') + inject);
  EXPECT_EQ(pattern("K"), pattern("k"));
  EXPECT_EQ(pattern("a b"), row("a") + inject + " " + inject + row("b") + inject);
  EXPECT_EQ(pattern("(a|b)*"), pattern("ab"));
  EXPECT_EQ(pattern(""), "");
  // r after a space opens a word again.
  EXPECT_EQ(pattern("k r"), row("k") + inject + " " + inject + rules().r_first + inject);
}

TEST(SpellRules, PatternsMatchTheirWords) {
  struct Case {
    std::string_view key, word;
    bool match;
  } cases[] = {
      {"klm", "কলম", true}, {"klm", "কলমো", true}, {"klm", "কল্ম", true}, {"klm", "কলমা", false},
      // One হ is enough for h; hh still asks for two members.
      {"hat", "হাত", true}, {"mha", "মহা", true}, {"hh", "হ", false}, {"hh", "হহ", true},
      {"khma", "ক্ষমা", true}, {"ggan", "জ্ঞান", true}, {"bari", "বাড়ি", true},
  };
  for (const Case& c : cases) EXPECT_EQ(matches(c.key, c.word), c.match) << c.key << " " << c.word;
}

TEST(SpellRules, RomanKeys) {
  struct Case {
    std::string_view word, key;
  } cases[] = {
      {"ক্ষমা", "khma"}, {"জ্ঞান", "ggan"}, {"স্বামী", "sami"}, {"অ্যা", "oa"}, {"কলম", "klm"},
      {"হাত", "hat"},    {"বাড়ী", "bari"}, {"১২", "12"},      {"কঃ", "k"},   {"abc", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(romanize_word(c.word), c.key) << c.word;
}

}  // namespace
}  // namespace kiv::core
