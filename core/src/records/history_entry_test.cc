/*
 * Pins the JSON forms of history entries, category keys and insights input: the exact text
 * written, the shapes accepted when reading, and the texts refused. Rejected entries are also
 * checked for a part of the error detail, so a change of wording in the JSON reader can fail these
 * tests.
 */
#include "core/src/records/history_entry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kiv::core {
namespace {

std::string written(const HistoryEntry& e) { return write_history_entry(e); }

TEST(HistoryEntry, WritesSixKeysInOrderAndReadsBack) {
  // Both times have fractions that a double holds exactly (.25 and .5), so comparing the text and
  // the record for equality is sound. The quotes and the Bengali letters show that only the quotes
  // are escaped.
  const HistoryEntry e{-42, 1700000000.25, 1700000060.5, "notepad.exe", "Notepad", "আমি \"x\""};
  const std::string text = written(e);
  EXPECT_EQ(text,
            R"({"id":-42,"started":1700000000.25,"ended":1700000060.5,"appId":"notepad.exe",)"
            R"("appName":"Notepad","text":"আমি \"x\""})");
  auto back = read_history_entry(text);
  ASSERT_TRUE(back.ok()) << back.error().detail;
  EXPECT_EQ(*back, e);

  EXPECT_EQ(write_history_entry(e), text);
}

TEST(HistoryEntry, ReadsMissingIdAsZeroAndIntegerTimes) {
  // The unknown key "other" is skipped together with its array value.
  auto e = read_history_entry(
      R"({"started":100,"ended":101,"appId":"a","appName":"A","text":"t","other":[1]})");
  ASSERT_TRUE(e.ok()) << e.error().detail;
  EXPECT_EQ(e->id, 0);
  EXPECT_EQ(e->started, 100.0);
  // The times were read from integers but are doubles, so 100 comes back out as 100.0.
  EXPECT_NE(written(*e).find(R"("id":0,"started":100.0,)"), std::string::npos);

  // An entry may also be an array of its values in field table order.
  auto arr = read_history_entry(R"([7,1,2,"a","A","t"])");
  ASSERT_TRUE(arr.ok()) << arr.error().detail;
  EXPECT_EQ(arr->id, 7);
  EXPECT_EQ(arr->text, "t");
}

// JSON has no number for infinity or NaN. Both become null, which a required time does not accept,
// so such an entry can be written but never read again.
TEST(HistoryEntry, NonFiniteTimeIsWrittenAsNullAndDoesNotReadBack) {
  HistoryEntry e;
  e.started = std::numeric_limits<double>::infinity();
  e.ended = std::nan("");
  const std::string text = written(e);
  EXPECT_NE(text.find(R"("started":null,"ended":null)"), std::string::npos);
  EXPECT_FALSE(read_history_entry(text).ok());
}

TEST(HistoryEntry, RejectedTexts) {
  // The ids fail for their type or range: 1.0 is not an integer, and 9223372036854775808 is one
  // above the int64_t maximum. With several fields missing, the first in table order is named,
  // here `started`.
  struct Case {
    const char* text;
    const char* message_part;
  } cases[] = {
      {R"({"id":1.0,"started":1,"ended":2,"appId":"a","appName":"A","text":"t"})", "i64"},
      {R"({"id":null,"started":1,"ended":2,"appId":"a","appName":"A","text":"t"})", "i64"},
      {R"({"id":9223372036854775808,"started":1,"ended":2,"appId":"a","appName":"A","text":"t"})",
       "i64"},
      {R"({"started":null,"ended":2,"appId":"a","appName":"A","text":"t"})", "f64"},
      {R"({"started":1,"ended":2,"appId":5,"appName":"A","text":"t"})", "string"},
      {R"({"appId":"a","appName":"A"})", "missing field `started`"},
      {R"({"started":1,"appId":"a","appName":"A","text":"t"})", "missing field `ended`"},
      {R"({"started":1,"ended":2,"appId":"a","appName":"A"})", "missing field `text`"},
      {R"({"started":1,"started":1,"ended":2,"appId":"a","appName":"A","text":"t"})",
       "duplicate field `started`"},
      {R"([0,1,2,"a","A"])", "invalid length 5"},
      {R"("entry")", "struct HistoryEntry"},
  };
  for (const Case& c : cases) {
    auto e = read_history_entry(c.text);
    ASSERT_FALSE(e.ok()) << c.text;
    EXPECT_NE(e.error().detail.find(c.message_part), std::string::npos)
        << c.text << " -> " << e.error().detail;
  }
}

TEST(HistoryEntry, ListFailsWhenOneElementDoesNotRead) {
  // The two element forms may be mixed in one list: the first is an array, the second an object
  // without an id.
  auto good = read_history_entries(R"([[1,1,2,"a","A","t"],{"started":3,"ended":4,)"
                                   R"("appId":"b","appName":"B","text":"u"}])");
  ASSERT_TRUE(good.ok()) << good.error().detail;
  ASSERT_EQ(good->size(), 2u);
  EXPECT_EQ((*good)[1].app_id, "b");
  EXPECT_FALSE(read_history_entries(R"([[1,1,2,"a","A","t"],{"started":3}])").ok());
  // The list must be the outermost value; an object holding it is refused.
  EXPECT_FALSE(read_history_entries(R"({"entries":[]})").ok());
}

TEST(AppCategory, KeysInCategoryOrder) {
  std::vector<std::string_view> keys;
  // Walking kAppCategories ties its order to that of the names, so reordering only one of them
  // fails here.
  for (AppCategory c : kAppCategories) keys.push_back(app_category_key(c));
  EXPECT_EQ(keys, (std::vector<std::string_view>{"ai", "personal", "work", "email", "documents",
                                                 "web", "other"}));
}

TEST(InsightsInput, AcceptedTexts) {
  // In the array form trailing fields may be left out: [[]] holds just an empty entries list. A
  // null today counts as none.
  for (const char* text : {R"({"entries":[]})", R"({"entries":[],"today":null})", "[[]]",
                           R"([[],{},null])"}) {
    auto in = read_insights_input(text);
    ASSERT_TRUE(in.ok()) << text << ": " << in.error().detail;
    EXPECT_EQ(*in, InsightsInput{}) << text;
  }
  // A date repeated inside daily is allowed, unlike a repeated field name. The second count is the
  // uint64_t maximum, so the full range must survive reading.
  auto full = read_insights_input(
      R"({"today":"2024-05-02","daily":{"2024-05-01":3,"2024-05-01":18446744073709551615},)"
      R"("entries":[[0,1,2,"a","A","t"]]})");
  ASSERT_TRUE(full.ok()) << full.error().detail;
  EXPECT_EQ(full->today, "2024-05-02");
  EXPECT_EQ(full->daily.at("2024-05-01"), 18446744073709551615u);  // the later value wins
  EXPECT_EQ(full->entries.size(), 1u);
}

TEST(InsightsInput, RejectedTexts) {
  // Counts must be whole and within uint64_t: 18446744073709551616 is one too many. An incomplete
  // entry fails the whole input.
  for (const char* text : {"{}", R"({"entries":[],"daily":{"2024-01-01":-1}})",
                           R"({"entries":[],"daily":{"2024-01-01":1.5}})",
                           R"({"entries":[],"daily":{"2024-01-01":18446744073709551616}})",
                           R"({"entries":[],"today":7})", R"({"entries":[{"started":1}]})",
                           R"({"entries":[],"entries":[]})"}) {
    EXPECT_FALSE(read_insights_input(text).ok()) << text;
  }
}

}  // namespace
}  // namespace kiv::core
