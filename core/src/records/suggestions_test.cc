/*
 * Pins the JSON of a candidate set: the exact text written, the object and array forms accepted,
 * and the error for each refused text. It also checks the shorter candidate list, which has its
 * own key order and no notStandard.
 */
#include "core/src/records/suggestions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace kiv::core {
namespace {

// Three candidates with the first selected and none marked as not standard, the state in which the
// notStandard key is left out.
Suggestions sample() {
  return Suggestions{"ami", {"আমি", "আমী", "অমি"}, 0, "আমি", {}};
}

TEST(Suggestions, NotStandardIsWrittenOnlyWhenNotEmpty) {
  Suggestions s = sample();
  EXPECT_EQ(write_suggestions(s),
            R"({"roman":"ami","candidates":["আমি","আমী","অমি"],"selectedIndex":0,"phonetic":"আমি"})");
  auto back = read_suggestions(write_suggestions(s));
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, s);

  // Index 3 lies past the three candidates (0 to 2) and is still written, so the writer does not
  // compare these indexes with the list.
  s.not_standard = {1, 3};
  s.selected_index = 2;
  const std::string text = write_suggestions(s);
  EXPECT_EQ(text,
            R"({"roman":"ami","candidates":["আমি","আমী","অমি"],"selectedIndex":2,"phonetic":"আমি",)"
            R"("notStandard":[1,3]})");
  EXPECT_EQ(write_candidate_list(s),
            R"({"candidates":["আমি","আমী","অমি"],"phonetic":"আমি","roman":"ami","selectedIndex":2})");
}

// Without notStandard the array may stop after four elements. In an object the keys may come in
// any order, and an empty notStandard reads the same as none.
TEST(Suggestions, AcceptedForms) {
  struct Case {
    const char* text;
    std::vector<size_t> not_standard;
  } cases[] = {
      {R"(["ami",["আমি"],0,"আমি"])", {}},
      {R"(["ami",["আমি"],0,"আমি",[4]])", {4}},
      {R"({"phonetic":"আমি","x":[{}],"selectedIndex":0,"candidates":["আমি"],"roman":"ami"})", {}},
      {R"({"roman":"ami","candidates":["আমি"],"selectedIndex":0,"phonetic":"আমি","notStandard":[]})", {}},
  };
  for (const auto& c : cases) {
    auto s = read_suggestions(c.text);
    ASSERT_TRUE(s.ok()) << c.text << ": " << s.error().detail;
    EXPECT_EQ(s->roman, "ami");
    EXPECT_EQ(s->candidates, std::vector<std::string>{"আমি"});
    EXPECT_EQ(s->not_standard, c.not_standard);
  }
  // The index is not bounded by the candidates, only by the size type.
  auto far = read_suggestions("[\"a\",[]," + std::to_string(SIZE_MAX) + ",\"\"]");
  ASSERT_TRUE(far.ok());
  // The largest size value passes unchanged, so code that uses the index must check it against the
  // list first.
  EXPECT_EQ(far->selected_index, SIZE_MAX);
}

// With several required keys missing, the error names the first in table order: roman, although
// phonetic is missing too. An array of three ends before phonetic and reports its length, while a
// sixth element counts as trailing text. An optional key may be absent but not null.
TEST(Suggestions, RejectedForms) {
  struct Case {
    const char* text;
    const char* fragment;
  } cases[] = {
      {R"({"roman":"a","candidates":[],"selectedIndex":0})", "missing field `phonetic`"},
      {R"({"candidates":[],"selectedIndex":0})", "missing field `roman`"},
      {R"({"roman":"a","candidates":[],"selectedIndex":-1,"phonetic":""})", "invalid value"},
      {R"({"roman":"a","candidates":[],"selectedIndex":0.0,"phonetic":""})", "invalid type"},
      {R"({"roman":"a","candidates":[],"selectedIndex":0,"phonetic":"","notStandard":null})",
       "invalid type: null"},
      {R"({"roman":"a","candidates":[],"selectedIndex":0,"phonetic":"","notStandard":[-2]})",
       "invalid value"},
      {R"({"roman":"a","roman":"b","candidates":[],"selectedIndex":0,"phonetic":""})",
       "duplicate field `roman`"},
      {R"(["a",[],0])", "invalid length 3"},
      {R"(["a",[],0,"",[],1])", "trailing characters"},
      {R"(["a",[null],0,""])", "invalid type: null"},
  };
  for (const auto& c : cases) {
    auto s = read_suggestions(c.text);
    ASSERT_FALSE(s.ok()) << c.text;
    // Only a fragment is compared, so the rest of the message may change; on failure the full
    // detail is printed.
    EXPECT_NE(s.error().detail.find(c.fragment), std::string::npos) << c.text << " -> " << s.error().detail;
  }
}

}  // namespace
}  // namespace kiv::core
