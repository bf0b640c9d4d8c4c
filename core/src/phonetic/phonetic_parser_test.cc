/*
 * Checks the parser at two levels: the built-in rule document is pinned by its counts and by the
 * words it converts, while single points of matching are tried on small documents that build()
 * assembles from JSON fragments. Each small parser comes from parse_rule_file, so reading and
 * matching are covered together. Converted text is compared as UTF-8, and the prepared input is
 * checked on its own as UTF-16 units.
 */
#include "core/src/phonetic/phonetic_parser.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/src/base/utf.h"
#include "core/src/records/rule_file.h"

namespace kiv::core {
namespace {

// Splices patterns, a JSON array, and sets, the members that follow it, into one document without
// escaping, so both must already be JSON text. By default k is both a consonant and
// case-sensitive: a typed K stays K, and a pattern for k does not take it.
PhoneticParser build(std::string_view patterns, bool pattern_mode = false,
                     std::string_view sets = R"("vowel":"a","consonant":"k","casesensitive":"k")") {
  const std::string text = "{\"patterns\":" + std::string(patterns) + "," + std::string(sets) + "}";
  auto parser = parse_rule_file(text, pattern_mode);
  EXPECT_TRUE(parser.ok()) << text << ": " << parser.error().detail;
  return std::move(parser).value();
}

TEST(BuiltinDocument, HoldsTheWholeRuleSet) {
  const std::string_view text = phonetic_rules_document();
  // The size is in bytes, so a change to the document that adds or removes even one must update
  // this number along with the counts below.
  EXPECT_EQ(text.size(), 25236u);
  auto file = read_rule_file(text);
  ASSERT_TRUE(file.ok()) << file.error().detail;
  EXPECT_EQ(file->vowel, "aeiou");
  EXPECT_EQ(file->consonant, "bcdfghjklmnpqrstvwxyz");
  EXPECT_EQ(file->casesensitive, "oiudgjnrstyz");
  ASSERT_EQ(file->patterns.size(), 289u);

  std::map<size_t, int> by_length;
  int with_rules = 0, rules = 0;
  std::map<std::string, std::string> replace;
  for (const FilePattern& p : file->patterns) {
    ++by_length[p.find.size()];
    // Printable ASCII finds make the byte lengths counted above equal to the UTF-16 lengths that
    // the parser matches by.
    for (char c : p.find) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << p.find;
    // emplace keeps the first entry when a find is repeated, which agrees with the parser, where
    // the earliest pattern wins.
    replace.emplace(p.find, p.replace);
    if (!p.rules) continue;
    ++with_rules;
    rules += static_cast<int>(p.rules->size());
    for (const FileRule& r : *p.rules) {
      for (const FileMatch& m : r.matches) {
        EXPECT_FALSE(m.negative.has_value());
        // A value is present exactly when the scope is exact; testing the end of the text lets a
        // negated "!exact" count too.
        EXPECT_EQ(m.value.has_value(), m.scope.ends_with("exact")) << p.find;
      }
    }
  }
  // The five counts add up to the 289 patterns checked above.
  EXPECT_EQ(by_length, (std::map<size_t, int>{{1, 54}, {2, 133}, {3, 85}, {4, 15}, {5, 2}}));
  EXPECT_EQ(with_rules, 20);
  EXPECT_EQ(rules, 38);
  // The joiners that a plain rendering of the rules would hide.
  EXPECT_EQ(replace["rrZ"], "\u09B0\u09B0\u200D\u09CD\u09AF");
  EXPECT_EQ(replace["rry"], "\u09B0\u09B0\u200D\u09CD\u09AF");
  EXPECT_EQ(replace["rZ"], "\u09B0\u200D\u09CD\u09AF");
  EXPECT_EQ(replace["ry"], "\u09B0\u200D\u09CD\u09AF");
  EXPECT_EQ(replace[",,"], "\u09CD\u200C");
}

// Letter case matters only for members of the case-sensitive set. "Bangla" is prepared as
// "bangla", but "BANGLA" becomes "baNGla", since n and g are in the set, and so converts
// differently. Several pairs show a result that depends on the neighbour: O alone gives the full
// vowel, and after k it gives the vowel sign.
TEST(BuiltinParser, ConvertsTypedWords) {
  const struct {
    const char* roman;
    const char* bangla;
  } cases[] = {
      {"", ""},
      {"ami", "আমি"},
      {"Ami", "আমি"},
      {"Bangla", "বাংলা"},
      {"BANGLA", "বাঞলা"},
      {"kO", "কো"},
      {"O", "ও"},
      {"kOI", "কৈ"},
      {"OI", "ঐ"},
      {"ko", "ক"},
      {"o", "অ"},
      {"kri", "ক্রি"},
      {"rri", "ঋ"},
      {"krri", "কৃ"},
      {"rrk", "র্ক"},
      {"rrr", "র্র"},
      {"y", "ই\u09DF"},
      {"ky", "ক্য"},
      {"ay", "আ\u09DF"},
      {"x", "এক্স"},
      {"kx", "ক্ষ"},
      {"k..", "ক।।"},
      {"...", "..."},
      {"k!", "ক!"},
      {"abc123", "আবচ১২৩"},
      {"rZ", "\u09B0\u200D\u09CD\u09AF"},
      {"krZ", "ক্র্য"},
      {"k,,", "ক\u09CD\u200C"},
      {"AZ", "অ্যা"},
      {"t``", "ৎ"},
      {"Sc", "শ্চ"},
      {"ami tomake", "আমি তমাকে"},
      {"আমি", "আমি"},
      {"\xF0\x9F\x98\x80k", "\xF0\x9F\x98\x80ক"},  // beyond U+FFFF: passes through whole
  };
  const PhoneticParser& parser = builtin_phonetic_parser();
  for (const auto& c : cases) EXPECT_EQ(parse_phonetic(parser, c.roman), c.bangla) << c.roman;
}

TEST(BuiltinParser, PreparesByTheCaseSensitiveSet) {
  const PhoneticParser& parser = builtin_phonetic_parser();
  EXPECT_EQ(prepare_phonetic(parser, "Bangla"), u"bangla");
  EXPECT_EQ(prepare_phonetic(parser, "AMI"), u"amI");
  EXPECT_EQ(prepare_phonetic(parser, "kOthA"), u"kOtha");
  // The character becomes a surrogate pair, and neither half is changed by folding.
  EXPECT_EQ(prepare_phonetic(parser, "\xF0\x9F\x98\x80"), u"\U0001F600");
  EXPECT_EQ(prepare_phonetic(parser, "a\xFFz"), u"a\uFFFDz");
  // The same address shows that a second call returns the parser already built.
  EXPECT_EQ(&builtin_phonetic_parser(), &parser);
  EXPECT_FALSE(parser.pattern_mode());
}

// One pattern "x" → "-" with one rule "+" under the given conditions; the
// vowel set is "a", the consonant set "k", and "k" keeps its case.
TEST(Conditions, TestTheNeighboursOfTheFoundText) {
  // A prefix condition looks just before x and a suffix condition just after it. The edge of the
  // input counts as punctuation, so x alone passes a punctuation test and fails a vowel test; a
  // lone "!" therefore reads as not punctuation. A "!" in the scope and a negative of true do not
  // cancel out: together they still negate once, so "ax" under "!vowel" gives "-". A suffix value
  // must end before the last unit's end, so even a missing value fails on "x", where nothing
  // follows.
  const struct {
    const char* matches;
    const char* input;
    const char* output;
  } cases[] = {
      {R"([])", "x", "+"},
      {R"([{"type":"prefix","scope":"vowel"}])", "x", "-"},
      {R"([{"type":"prefix","scope":"vowel"}])", "ax", "a+"},
      {R"([{"type":"prefix","scope":"vowel"}])", "Ax", "a+"},
      {R"([{"type":"prefix","scope":"consonant"}])", "Kx", "K+"},  // folded for the test
      {R"([{"type":"prefix","scope":"consonant"}])", "ax", "a-"},
      {R"([{"type":"prefix","scope":"punctuation"}])", "x", "+"},
      {R"([{"type":"prefix","scope":"punctuation"}])", "1x", "1+"},
      {R"([{"type":"prefix","scope":"punctuation"}])", "কx", "ক+"},
      {R"([{"type":"prefix","scope":"punctuation"}])", "kx", "k-"},
      {R"([{"type":"suffix","scope":"punctuation"}])", "x", "+"},
      {R"([{"type":"suffix","scope":"punctuation"}])", "xa", "-a"},
      {R"([{"type":"suffix","scope":"vowel"}])", "xa", "+a"},
      {R"([{"type":"Suffix","scope":"vowel"}])", "xa", "-a"},  // anything but "suffix" is prefix
      {R"([{"type":"Suffix","scope":"vowel"}])", "ax", "a+"},
      {R"([{"type":"prefix","scope":"Vowel"}])", "x", "+"},  // unknown scope: punctuation
      {R"([{"type":"prefix","scope":"!"}])", "x", "-"},
      {R"([{"type":"prefix","scope":"!"}])", "ax", "a+"},
      {R"([{"type":"prefix","scope":"!!vowel"}])", "ax", "a+"},
      {R"([{"type":"prefix","scope":"!!vowel"}])", "x", "-"},
      {R"([{"type":"prefix","scope":"exact","value":"ak"}])", "akx", "ak+"},
      {R"([{"type":"prefix","scope":"exact","value":"ak"}])", "kx", "k-"},
      {R"([{"type":"prefix","scope":"exact","value":"ak"}])", "aKx", "aK-"},  // value not folded
      {R"([{"type":"suffix","scope":"exact","value":"a"}])", "xab", "+ab"},
      {R"([{"type":"suffix","scope":"exact","value":"a"}])", "xa", "-a"},  // may not reach the end
      {R"([{"type":"prefix","scope":"exact"}])", "x", "+"},
      {R"([{"type":"suffix","scope":"exact","value":null}])", "xa", "+a"},
      {R"([{"type":"suffix","scope":"exact"}])", "x", "-"},
      {R"([{"type":"prefix","scope":"vowel","negative":"yes"}])", "ax", "a-"},
      {R"([{"type":"prefix","scope":"vowel","negative":"True"}])", "kx", "k+"},
      {R"([{"type":"prefix","scope":"vowel","negative":"FALSE"}])", "ax", "a+"},
      {R"([{"type":"prefix","scope":"vowel","negative":"1"}])", "ax", "a+"},
      {R"([{"type":"prefix","scope":"!vowel","negative":"TRUE"}])", "ax", "a-"},
      {R"([{"type":"prefix","scope":"!vowel","negative":"TRUE"}])", "kx", "k+"},
      {R"([{"type":"prefix","scope":"vowel"},{"type":"suffix","scope":"consonant"}])", "axk", "a+k"},
      {R"([{"type":"prefix","scope":"vowel"},{"type":"suffix","scope":"consonant"}])", "axa", "a-a"},
  };
  for (const auto& c : cases) {
    // Each case gets its own parser with x as the one find. The neighbours pass through as typed,
    // so "+" or "-" in the output tells whether the conditions held.
    const PhoneticParser parser = build(std::string(R"([{"find":"x","replace":"-","rules":[{"matches":)") +
                                        c.matches + R"(,"replace":"+"}]}])");
    EXPECT_EQ(parse_phonetic(parser, c.input), c.output) << c.matches << " on " << c.input;
  }
}

TEST(Patterns, FirstFittingPatternInDocumentOrderWins) {
  // The pattern with the empty find must vanish, or its E would show up in the outputs. Null rules
  // and an empty rule list both leave the pattern's own replacement in force.
  const PhoneticParser parser = build(
      R"([{"find":"","replace":"E"},{"find":"k","replace":"1"},{"find":"kh","replace":"2"},)"
      R"({"find":"gh","replace":"3"},{"find":"g","replace":"4","rules":null},)"
      R"({"find":"a","replace":"5","rules":[]},)"
      R"({"find":"b","replace":"6","rules":[{"matches":[{"type":"prefix","scope":"vowel"}],"replace":"7"},)"
      R"({"matches":[],"replace":"8"}]},{"find":"ক","replace":"K"}])");
  EXPECT_EQ(parse_phonetic(parser, "kh"), "1h");  // the shorter find listed first hides "kh"
  // Here the longer find is listed first, so "gh" gives 3, and the later g, with no h after it,
  // falls to 4.
  EXPECT_EQ(parse_phonetic(parser, "gh g"), "3 4");
  // The first b follows a vowel, so its first rule gives 7. The second follows a space: that rule
  // fails, and the next one, having no conditions, holds and gives 8. The pattern's own 6 is never
  // reached.
  EXPECT_EQ(parse_phonetic(parser, "ab b"), "57 8");
  // A find outside ASCII cannot use the direct table for first units, so this covers the other way
  // into the trie.
  EXPECT_EQ(parse_phonetic(parser, "xকz"), "xKz");
  EXPECT_EQ(parse_phonetic(parser, "q"), "q");
}

TEST(Patterns, NonAsciiSetMembers) {
  const PhoneticParser parser =
      build(R"([{"find":"x","replace":"-","rules":[{"matches":[{"type":"prefix","scope":"vowel"}],)"
            R"("replace":"+"}]}])",
            false, R"("vowel":"aা","consonant":"","casesensitive":"")");
  // The vowel sign before x is listed in the set, so the rule holds. The next input has a sign
  // that is not listed, which shows that membership comes from the document and not from the kind
  // of character.
  EXPECT_EQ(parse_phonetic(parser, "াx"), "া+");
  EXPECT_EQ(parse_phonetic(parser, "িx"), "ি-");
}

TEST(PatternMode, AppendsTheConjunctSuffixAndDropsCaseSensitiveLetters) {
  // Seven Bangla characters of three bytes each and 13 ASCII ones make 34 bytes and 20 characters.
  EXPECT_EQ(kConjunctSuffix.size(), 34u);
  EXPECT_EQ(scalar_count(kConjunctSuffix), 20u);
  const PhoneticParser parser = build(R"([{"find":"k","replace":"ক"}])", true,
                                      R"("vowel":"","consonant":"","casesensitive":"b")");
  EXPECT_TRUE(parser.pattern_mode());
  // The suffix follows a replacement only; c has no pattern and passes through without one.
  EXPECT_EQ(parse_phonetic(parser, "kc"), "ক" + std::string(kConjunctSuffix) + "c");
  // B folds to b, which is in the set, so both are dropped before matching, while K folds to k and
  // is matched. The two k finds thus end up side by side.
  EXPECT_EQ(parse_phonetic(parser, "kBbK"),
            "ক" + std::string(kConjunctSuffix) + "ক" + std::string(kConjunctSuffix));
  EXPECT_EQ(prepare_phonetic(parser, "aBbC"), u"ac");
}

// Null is refused for matches, though it is accepted for rules, and one bad rule fails the whole
// document instead of being skipped.
TEST(ParseRuleFile, RejectsABrokenDocumentWhole) {
  auto bad = parse_rule_file(
      R"({"patterns":[{"find":"k","replace":"x","rules":[{"matches":null,"replace":"y"}]}],)"
      R"("vowel":"","consonant":"","casesensitive":""})",
      false);
  ASSERT_FALSE(bad.ok());
  EXPECT_NE(bad.error().detail.find("expected a sequence"), std::string::npos) << bad.error().detail;
  // A document without the three letter sets is refused, even when it has no patterns that would
  // use them.
  EXPECT_FALSE(parse_rule_file("{\"patterns\":[]}", false).ok());
}

}  // namespace
}  // namespace kiv::core
