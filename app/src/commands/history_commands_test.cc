/*
 * Calls the history commands by name with JSON arguments and compares the JSON text they answer.
 * Every test starts from the same six history entries and stats.json, which some then clear or
 * overwrite. The clock stands on 2023-11-14 and the time zone is fixed to UTC, so dates, streaks
 * and hours come out the same on every machine. One test builds its own application to cover the
 * case without a store.
 */
#include "app/src/commands/history_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/src/testing/command_calls.h"
#include "core/src/testing/time_zone.h"

namespace kiv::app {
namespace {

using testing::RecordingShell;
using ::testing::HasSubstr;
using ::testing::StartsWith;

std::string testdata(const char* name) { return core::testing::read(std::string(KIV_TESTDATA_DIR) + "/" + name); }

// The golden's text without its final line feed.
std::string golden(const char* name) {
  std::string text = testdata(name);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

class HistoryCommandsTest : public testing::CommandsTest {
 protected:
  void SetUp() override {
    // The base set-up goes first, since history_ and dir_ used below belong to it.
    CommandsTest::SetUp();
    auto entries = core::read_history_entries(testdata("history.json"));
    ASSERT_TRUE(entries.ok()) << entries.error().detail;
    for (const core::HistoryEntry& entry : *entries) ASSERT_NE(history_->add(entry), 0);
    core::testing::write(dir_ / kStatsFile, testdata("stats.json"));
  }
  // Stores one entry that ends at `ended`, with the id doubling as the application's name. The
  // default of 60 seconds makes the number of words equal the words per minute.
  void add(double ended, std::string app_id, std::string text, double seconds = 60) {
    ASSERT_NE(history_->add({0, ended - seconds, ended, app_id, app_id, std::move(text)}), 0);
  }
  core::testing::ScopedTimeZone utc_{"UTC"};
};

TEST_F(HistoryCommandsTest, TheFixtureGivesTheGoldens) {
  EXPECT_EQ(value("history_apps"), golden("history_apps.golden.json"));
  // Today is 0 although the newest history entry ended on this very day: the figure comes from
  // stats.json alone. The streak of 2 therefore counts back from yesterday.
  EXPECT_EQ(value("summary"), R"({"total":305,"today":0,"streak":2})");
  EXPECT_EQ(value("insights"), golden("insights.golden.json"));
}

TEST_F(HistoryCommandsTest, ListingAndCounting) {
  EXPECT_EQ(value("history_count"), "6");
  const std::string newest = value("history", R"({"query":"","limit":1})");
  EXPECT_THAT(newest, StartsWith(R"([{"id":1,"started":1699989940.0,"ended":1699990000.0,"appId":"Notepad.EXE",)"));
  // A query of blanks lists the same as an empty one.
  EXPECT_EQ(value("history", R"({"query":"   ","limit":1})"), newest);
  EXPECT_EQ(value("history", R"({"query":"","limit":0})"), "[]");
  EXPECT_THAT(value("history", R"({"query":"ভাত","limit":50})"), HasSubstr(R"("text":"আমি ভাত খাই"}])"));
  EXPECT_THAT(value("history", R"({"query":"100%","limit":50})"), "[]");
  // Far past the signed range: held there, not wrapped to a negative limit.
  const std::string all = value("history", R"({"query":"","limit":18446744073709551615})");
  // Six is the size of the whole fixture, so equal answers mean that nothing was cut off.
  EXPECT_EQ(all, value("history", R"({"query":"","limit":6})"));
  EXPECT_THAT(all, HasSubstr(R"("appId":"äpp.exe")"));
}

TEST_F(HistoryCommandsTest, BadArgumentsChangeNothing) {
  const struct {
    const char* name;
    const char* args;
    const char* key;
  } cases[] = {
      {"history", R"({"query":"","limit":"50"})", "limit"}, {"history", R"({"query":"","limit":-1})", "limit"},
      {"history", R"({"query":"","limit":2.5})", "limit"},  {"history", R"({"limit":5})", "query"},
      {"history_delete", R"({"id":1.5})", "id"},            {"history_delete", R"({"id":"1"})", "id"},
  };
  for (const auto& c : cases) {
    EXPECT_THAT(value(c.name, c.args),
                StartsWith("error: invalid args `" + std::string(c.key) + "` for command `" + c.name + "`"))
        << c.args;
  }
  // The rejected deletes removed nothing.
  EXPECT_EQ(value("history_count"), "6");
}

TEST_F(HistoryCommandsTest, Deleting) {
  // An unknown id is answered like a successful delete.
  EXPECT_EQ(value("history_delete", R"({"id":99})"), "null");
  EXPECT_EQ(value("history_count"), "6");
  EXPECT_EQ(value("history_delete", R"({"id":1})"), "null");
  EXPECT_EQ(value("history_count"), "5");
  EXPECT_EQ(value("history_delete_all"), "null");
  EXPECT_EQ(value("history_count"), "0");
  EXPECT_EQ(value("history_apps"), "[]");
}

TEST_F(HistoryCommandsTest, OnlyTheNewest5000EntriesNameApplications) {
  // The fixture's entries are far newer than the times used below and would show up as extra rows.
  ASSERT_EQ(value("history_delete_all"), "null");
  // Ends before the 5000 entries at 2000 to 6999, which makes it the 5001st newest, one past the
  // scan.
  add(1000, "old.exe", "x");
  for (int i = 0; i < 5000; ++i) add(2000 + i, "new.exe", "x");
  EXPECT_EQ(value("history_apps"), R"([{"id":"new.exe","name":"new.exe"}])");
}

TEST_F(HistoryCommandsTest, AtMost24TopWords) {
  std::string text;
  // Six beginnings times five endings give 30 different words, more than the 24 allowed. The
  // fixture's history stays in place, which is why the unique count below is 41 and not 30.
  for (const char* first : {"ক", "খ", "গ", "ঘ", "চ", "ছ"}) {
    for (const char* second : {"ম", "ন", "ল", "র", "স"}) text += std::string(first) + "া" + second + " ";
  }
  add(5000, "notepad.exe", text);
  const std::string insights = value("insights");
  EXPECT_THAT(insights, HasSubstr(R"("uniqueWords":41,)"));
  size_t rows = 0;
  // Counts the rows by the text that opens each one, searching on from one past the last match.
  for (size_t at = insights.find(R"({"word":)"); at != std::string::npos; at = insights.find(R"({"word":)", at + 1)) ++rows;
  EXPECT_EQ(rows, 24u);
}

TEST_F(HistoryCommandsTest, SpeedLevels) {
  const struct {
    int words;
    // The values sit on both sides of each limit: 14 and 15, 24 and 25, 39 and 40. Zero words adds
    // no entry at all.
    const char* level;
  } cases[] = {{0, "Not enough typing yet"}, {14, "Getting started"}, {15, "Steady"}, {24, "Steady"},
               {25, "Fast"},                  {39, "Fast"},            {40, "Lightning fast"}};
  for (const auto& c : cases) {
    // Cleared on each round, or earlier entries would count towards the speed.
    ASSERT_EQ(value("history_delete_all"), "null");
    std::string text;
    for (int i = 0; i < c.words; ++i) text += "শব্দ ";
    if (c.words > 0) add(5000, "notepad.exe", text);  // a minute of typing
    const std::string insights = value("insights");
    EXPECT_THAT(insights, StartsWith(R"({"wpm":)" + std::to_string(c.words) + R"(,"speedLevel":")" + c.level + "\""));
  }
}

TEST_F(HistoryCommandsTest, TheStatisticsAloneWithoutAStore) {
  RecordingShell shell;
  Application bare(shell, {"kiv"});
  AppServices services;
  // The fixture's clock is shared, so today is the same day as in the other tests.
  services.wall_clock = &clock_;
  ASSERT_TRUE(bare.manage(std::make_unique<AppState>(dir_, dir_, nullptr, std::move(services))));
  Dispatcher dispatcher(bare, all_command_bodies(), runtime_);
  auto ask = [&](const char* name, std::string_view args = "{}") {
    int id = 0;
    CommandCall c = shell.call(name, args, &id);
    EXPECT_TRUE(dispatcher.dispatch(c));
    // A missing answer becomes a failure text, so the comparison fails readably instead of
    // dereferencing nothing.
    return shell.answer(id).value_or(Answer::failure("no answer")).value;
  };
  EXPECT_EQ(ask("history", R"({"query":"","limit":50})"), "[]");
  EXPECT_EQ(ask("history_apps"), "[]");
  EXPECT_EQ(ask("history_count"), "0");
  EXPECT_EQ(ask("history_delete", R"({"id":1})"), "null");
  EXPECT_EQ(ask("history_delete_all"), "null");
  EXPECT_EQ(ask("summary"), R"({"total":305,"today":0,"streak":2})");
  EXPECT_EQ(ask("insights"), golden("insights_no_history.golden.json"));
  // Removed between two calls on the same AppState, which shows that the statistics are not
  // cached.
  std::filesystem::remove(dir_ / kStatsFile);
  EXPECT_EQ(ask("summary"), R"({"total":0,"today":0,"streak":0})");
}

TEST_F(HistoryCommandsTest, TodayCountsAndAZeroDayEndsTheStreak) {
  core::testing::write(dir_ / kStatsFile, R"({"daily":{"2023-11-14":9,"2023-11-13":0,"2023-11-12":4}})");
  // The total is 9 + 0 + 4 = 13. The streak counts today and stops at the zero on the 13th, so the
  // 12th is never reached.
  EXPECT_EQ(value("summary"), R"({"total":13,"today":9,"streak":1})");
  core::testing::write(dir_ / kStatsFile, R"({"daily":{"2023-11-14":18446744073709551615,"2023-11-13":1}})");
  // The 13th is added first, leaving room for one less than the 14th holds, so the total stops at
  // the maximum instead of wrapping to 0.
  EXPECT_EQ(value("summary"), R"({"total":18446744073709551615,"today":18446744073709551615,"streak":2})");
  // JSON that breaks off in the middle counts as empty statistics, not as an error.
  core::testing::write(dir_ / kStatsFile, "{\"daily\":");
  EXPECT_EQ(value("summary"), R"({"total":0,"today":0,"streak":0})");
}

}  // namespace
}  // namespace kiv::app
