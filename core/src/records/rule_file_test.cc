/*
 * Checks that rule documents read the same from objects and from strict arrays, how optional
 * fields behave, and what the error detail says for bad input. Tests that are about patterns build
 * their object documents with doc(), which supplies the three letter sets.
 */
#include "core/src/records/rule_file.h"

#include <gtest/gtest.h>

namespace kiv::core {
namespace {

// A fragment of an object without braces, ready to follow the patterns member. The empty
// casesensitive shows that a required text may be empty.
constexpr const char* kSets = R"("vowel":"a","consonant":"k","casesensitive":"")";

// The patterns text is pasted in unchecked, so a test can pass a malformed list and still have a
// complete document around it.
std::string doc(std::string_view patterns) {
  return "{\"patterns\":" + std::string(patterns) + "," + kSets + "}";
}

TEST(RuleFile, ObjectAndStrictArrayFormsReadAlike) {
  const std::string object = doc(
      R"([{"find":"k","replace":"x","rules":[{"matches":[{"type":"suffix","scope":"!exact",)"
      R"("value":"`","negative":"yes"}],"replace":"y"}]},{"find":"a","replace":"b"}])");
  // Outermost are patterns, vowel, consonant and casesensitive. A pattern is find, replace, rules;
  // a rule is its list of matches, then its replacement; a match is four texts. The second pattern
  // needs the null to fill its rules position.
  const std::string array =
      R"([[["k","x",[[[["suffix","!exact","`","yes"]],"y"]]],["a","b",null]],"a","k",""])";
  auto a = read_rule_file(object);
  auto b = read_rule_file(array);
  ASSERT_TRUE(a.ok()) << a.error().detail;
  ASSERT_TRUE(b.ok()) << b.error().detail;
  EXPECT_EQ(*a, *b);
  // The size is asserted before the patterns are indexed, so a short list ends the test instead of
  // reading out of range.
  ASSERT_EQ(a->patterns.size(), 2u);
  EXPECT_EQ(a->patterns[0].rules->at(0).matches.at(0).negative, "yes");
  EXPECT_FALSE(a->patterns[1].rules.has_value());
}

// Null rules and absent rules both mean no value. A rule with an empty matches list is still kept,
// and null is accepted for value and negative.
TEST(RuleFile, OptionalFieldsTakeNullOrStayAway) {
  auto r = read_rule_file(doc(
      R"([{"find":"k","replace":"x","rules":null},)"
      R"({"find":"a","replace":"b","rules":[{"matches":[],"replace":"c"},)"
      R"({"matches":[{"type":"prefix","scope":"exact","value":null,"negative":null}],"replace":"d"}]}])"));
  ASSERT_TRUE(r.ok()) << r.error().detail;
  EXPECT_FALSE(r->patterns[0].rules.has_value());
  EXPECT_TRUE(r->patterns[1].rules->at(0).matches.empty());
  EXPECT_FALSE(r->patterns[1].rules->at(1).matches[0].value.has_value());
}

// The expected lengths count the optional positions too, hence 3 for FilePattern and 4 for
// FileMatch. Null is refused for matches, which is a plain list and not an optional one. Text
// after the document and empty input are both reported with a line number.
TEST(RuleFile, BadDocumentsNameWhatIsWrong) {
  struct Case {
    std::string text;
    const char* message_part;
  } cases[] = {
      {R"({"patterns":[],"vowel":"a","consonant":"k"})", "missing field `casesensitive`"},
      {doc(R"([{"find":"k"}])"), "missing field `replace`"},
      {doc(R"([{"find":"k","replace":"x","find":"c"}])"), "duplicate field `find`"},
      {doc(R"([{"find":"k","replace":"x","rules":[{"matches":null,"replace":"y"}]}])"),
       "a sequence"},
      {doc(R"([{"find":"k","replace":"x","rules":[{"matches":[{"type":"prefix","scope":"vowel",)"
           R"("negative":true}],"replace":"y"}]}])"),
       "a string"},
      {doc(R"([["k","x"]])"), "invalid length 2, expected struct FilePattern with 3 elements"},
      {doc(R"([{"find":"k","replace":"x","rules":[{"matches":[["prefix","vowel","a"]],"replace":"y"}]}])"),
       "invalid length 3, expected struct FileMatch with 4 elements"},
      {R"([[],"a","k"])", "invalid length 3, expected struct RuleFile with 4 elements"},
      {doc("[]") + " x", "line 1"},
      {"", "line 1"},
  };
  for (const Case& c : cases) {
    auto r = read_rule_file(c.text);
    ASSERT_FALSE(r.ok()) << c.text;
    EXPECT_NE(r.error().detail.find(c.message_part), std::string::npos)
        << c.text << " gave: " << r.error().detail;
  }
}

}  // namespace
}  // namespace kiv::core
