/*
 * Pins the JSON of the personal dictionary, the English words and the English rows. Written texts
 * are compared exactly and then read back. Tables of good and bad texts cover the object and array
 * forms of one record, keys left out and values of the wrong type.
 */
#include "core/src/records/words.h"

#include <gtest/gtest.h>

namespace kiv::core {
namespace {

// Mixes both forms in one list: an object without id, which gives an empty id, an array read by
// position, and an object with its keys in another order and one unknown key.
TEST(UserWords, ObjectAndArrayForms) {
  auto words = read_user_words(
      R"([{"roman":"ami","text":"আমি"},["7","tumi","তুমি"],{"id":"9","text":"সে","roman":"se","extra":1}])");
  ASSERT_TRUE(words.ok()) << words.error().detail;
  EXPECT_EQ(*words, (std::vector<UserWord>{{"", "ami", "আমি"}, {"7", "tumi", "তুমি"}, {"9", "se", "সে"}}));
  EXPECT_EQ(write_user_words(*words, json::Form::Compact),
            R"([{"id":"","roman":"ami","text":"আমি"},{"id":"7","roman":"tumi","text":"তুমি"},)"
            R"({"id":"9","roman":"se","text":"সে"}])");
  auto pretty = read_user_words(write_user_words(*words, json::Form::Pretty));
  ASSERT_TRUE(pretty.ok());
  EXPECT_EQ(*pretty, *words);
}

// A list must be an array, so a lone word object is refused, and its elements must be records, so
// a plain string is refused too. An array of two ends before the required text and reports its
// length.
TEST(UserWords, Rejected) {
  struct Case {
    const char* text;
    const char* fragment;
  } cases[] = {
      {R"([{"roman":"ami"}])", "missing field `text`"},
      {R"([["1","ami"]])", "invalid length 2"},
      {R"(["ami"])", "expected struct UserWord"},
      {R"({"roman":"ami","text":"আমি"})", "expected a sequence"},
      {R"([{"roman":"a","text":"b","id":null}])", "invalid type: null"},
      {R"([{"roman":"a","text":"b","text":"c"}])", "duplicate field `text`"},
  };
  for (const auto& c : cases) {
    auto w = read_user_words(c.text);
    ASSERT_FALSE(w.ok()) << c.text;
    EXPECT_NE(w.error().detail.find(c.fragment), std::string::npos) << c.text << " -> " << w.error().detail;
  }
}

// removed is the last member in these initialisers: false for able, so the key is absent, and true
// for cat, so the key is written.
TEST(EnglishWords, RemovedIsWrittenOnlyWhenTrue) {
  EnglishWord word{"able", {"এবল"}, false, false, false};
  EXPECT_EQ(json::write_text(word), R"({"en":"able","bn":["এবল"],"banglaFirst":false,"checked":false})");
  EnglishWord gone{"cat", {"ক্যাট", "কেট"}, true, true, true};
  const std::string both = write_english_words({word, gone}, json::Form::Compact);
  EXPECT_EQ(both, R"([{"en":"able","bn":["এবল"],"banglaFirst":false,"checked":false},)"
                  R"({"en":"cat","bn":["ক্যাট","কেট"],"banglaFirst":true,"checked":true,"removed":true}])");
  auto back = read_english_words(both);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, (std::vector<EnglishWord>{word, gone}));
  // An empty list is written as an array, not as null or empty text.
  EXPECT_EQ(write_english_words({}, json::Form::Compact), "[]");
}

// Positions are en, bn, banglaFirst, checked, removed. The array with a single true therefore sets
// only bangla_first, and the members after it stay false.
TEST(EnglishWords, ReadForms) {
  struct Case {
    const char* text;
    EnglishWord expected;
  } cases[] = {
      {R"({"en":"able","bn":["এবল"],"status":"shipped"})", {"able", {"এবল"}, false, false, false}},
      {"{}", {}},
      {"[]", {}},
      {R"(["go",["গো"],true])", {"go", {"গো"}, true, false, false}},
      {R"(["go",[],false,true,true])", {"go", {}, false, true, true}},
  };
  for (const auto& c : cases) {
    auto w = read_english_word(c.text);
    ASSERT_TRUE(w.ok()) << c.text << ": " << w.error().detail;
    EXPECT_EQ(*w, c.expected) << c.text;
  }
  // Refused here: a repeated key, a string where the list of spellings belongs, six elements for
  // five fields, null for a boolean, and a bare string for the record.
  for (const char* bad : {R"({"en":"a","en":"b"})", R"({"bn":"এবল"})", R"(["a",[],false,false,false,"x"])",
                          R"({"removed":null})", R"("able")"}) {
    EXPECT_FALSE(read_english_word(bad).ok()) << bad;
  }
}

// The word's keys and status share one flat object. The first row shows status straight after
// checked, since removed is false and left out.
TEST(EnglishWords, RowsAddStatusAfterRemoved) {
  const EnglishRow rows[] = {{{"able", {"এবল"}, false, false, false}, "shipped"},
                             {{"x", {}, false, false, true}, "removed"}};
  EXPECT_EQ(write_english_rows(rows),
            R"([{"en":"able","bn":["এবল"],"banglaFirst":false,"checked":false,"status":"shipped"},)"
            R"({"en":"x","bn":[],"banglaFirst":false,"checked":false,"removed":true,"status":"removed"}])");
  // Rows read as words lose their status.
  auto list = read_english_words(write_english_rows(rows));
  ASSERT_TRUE(list.ok());
  // The second row is compared because its removed flag is true, which shows that the flag
  // survives the way back.
  EXPECT_EQ((*list)[1], rows[1].word);
}

}  // namespace
}  // namespace kiv::core
