/*
 * Pins the insights figures in two ways. Small tables hold each figure function to values worked
 * out by hand at its thresholds, ties and odd inputs, and a generated year of entries then holds
 * the one-pass tally to the report those same functions give. Reports are compared as JSON text,
 * so key order and number form count too. Tests whose result hangs on the local hour set a time
 * zone first, while the report's clock is fixed for all of them.
 */
#include "core/src/insights/insights.h"

#include <gtest/gtest.h>

#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>

#include "core/src/base/json.h"
#include "core/src/history/history_store.h"
#include "core/src/insights/days.h"
#include "core/src/insights/tally.h"
#include "core/src/testing/time_zone.h"

namespace kiv::core {
namespace {

using testing::ScopedTimeZone;

// Zones written the POSIX way ("BDT-6" is UTC+6), which the Windows C
// library reads too.
constexpr const char* kUtc = "UTC0";
// POSIX offsets count hours west of Greenwich, hence the minus sign for a zone to the east.
constexpr const char* kDhaka = "BDT-6";

// With both times left at 0 an entry lasts 0 s, so it never enters the speed; tests of the speed
// must pass times.
HistoryEntry entry(std::string text, double started = 0, double ended = 0,
                   std::string app_id = "notepad.exe") {
  return HistoryEntry{0, started, ended, std::move(app_id), "App", std::move(text)};
}

// The moment every report of these tests is made at.
const std::chrono::system_clock::time_point kNow{std::chrono::seconds(1700000000)};

// kNow matters only for an input whose `today` is absent or does not parse.
std::string report_text(const InsightsInput& input) {
  return write_insights_report(insights_report(input, kNow));
}

TEST(Insights, EmptyInputReport) {
  InsightsInput input;
  input.today = "2024-05-02";
  // All seven categories appear even without entries, in category order, because the sort by words
  // leaves equal counts where they were. The text is compared unparsed, which also pins the
  // compact form.
  EXPECT_EQ(report_text(input),
            R"({"apps":0,"bangla":0,"busiestHour":null,"categories":[)"
            R"({"category":"ai","entries":0,"title":"AI chats","words":0},)"
            R"({"category":"personal","entries":0,"title":"Personal messages","words":0},)"
            R"({"category":"work","entries":0,"title":"Work messages","words":0},)"
            R"({"category":"email","entries":0,"title":"Emails","words":0},)"
            R"({"category":"documents","entries":0,"title":"Documents","words":0},)"
            R"({"category":"web","entries":0,"title":"Web","words":0},)"
            R"({"category":"other","entries":0,"title":"Other apps","words":0}],)"
            R"("currentStreak":0,"english":0,"longestStreak":0,)"
            R"("speedLevel":"Not enough typing yet","topWords":[],"uniqueWords":0,"wpm":0})");
}

TEST(Insights, WordsPerMinuteCountsOnlyLongEnoughEntries) {
  // The space after the last word must not add a word: this is 30, not 31.
  const std::string thirty = [] {
    std::string s;
    for (int i = 0; i < 30; ++i) s += "word ";
    return s;
  }();
  // Both thresholds are inclusive: 3 words in 5 s count, 36 a minute, while 4.9 s or 2 words do
  // not. Words and seconds are summed before dividing. In the three-entry case the 4 s entry drops
  // out and 35 words in 100 s give 21; averaging the two speeds, 30 and 7.5, would give 19.
  const struct {
    std::vector<HistoryEntry> entries;
    uint32_t wpm;
  } cases[] = {
      {{entry(thirty, 0, 60)}, 30},
      {{entry("one two three", 0, 4.9)}, 0},
      {{entry("one two", 0, 60)}, 0},
      {{entry("one two three", 0, 5)}, 36},
      {{entry(thirty, 0, 60), entry("a b c", 100, 104), entry("a b c d e", 0, 40)}, 21},  // 35 words in 100 s
      {{entry("a b c", 0, 7200)}, 0},  // 0.025 rounds to 0
      {{entry("a b c", 0, 360)}, 1},   // 0.5 rounds away from zero
  };
  for (const auto& c : cases) {
    EXPECT_EQ(words_per_minute(c.entries), c.wpm) << c.entries[0].text;
  }
}

TEST(Insights, SpeedLevels) {
  // Each level is tried at its first and last speed, so a boundary moved by one fails. The last
  // value is the uint32_t maximum, at which the report caps the speed.
  const std::pair<uint32_t, const char*> cases[] = {
      {0, "Not enough typing yet"}, {1, "Getting started"}, {14, "Getting started"},
      {15, "Steady"},  {24, "Steady"},  {25, "Fast"}, {39, "Fast"},
      {40, "Lightning fast"}, {4294967295u, "Lightning fast"}};
  for (const auto& [wpm, label] : cases) EXPECT_EQ(speed_level(wpm), label) << wpm;
}

TEST(Insights, AppCategories) {
  // Letter case does not matter, and some names match inside a longer id (my-chatgpt-wrapper).
  // Others do not: slack is Work, but slack.exe.old falls to Other, as does an empty id.
  const std::pair<const char*, AppCategory> cases[] = {
      {"WINWORD.EXE", AppCategory::Documents},
      {"com.apple.Notes", AppCategory::Documents},
      {"ChatGPT.exe", AppCategory::Ai},
      {"my-chatgpt-wrapper", AppCategory::Ai},
      {"com.readdle.smartemail-Mac", AppCategory::Email},
      {"GMAIL", AppCategory::Email},
      {"thunderbird", AppCategory::Email},
      {"Telegram.exe", AppCategory::Personal},
      {"slack", AppCategory::Work},
      {"msedge.exe", AppCategory::Web},
      {"ms-teams.exe", AppCategory::Work},
      {"slack.exe.old", AppCategory::Other},
      {"", AppCategory::Other},
  };
  for (const auto& [id, category] : cases) {
    EXPECT_EQ(app_category(id), category) << id;
  }
}

TEST(Insights, WordsAndTheirLanguages) {
  // The hasanta stays at the end of a word; a non-joiner after it goes.
  const std::string text = "বাংলা, world! 123 ... । “উদ্ধৃতি” ক\u09CD\u200C don't 😀";
  // Only the ends are stripped, so the apostrophe inside don't stays. The danda is dropped
  // although Bangla text uses it: it is U+0964, outside the Bangla block.
  EXPECT_EQ(insights_words(text), (std::vector<std::string_view>{
                                      "বাংলা", "world", "123", "উদ্ধৃতি", "ক\u09CD", "don't"}));
  // The six words above plus the three pieces that strip to nothing: the dots, the danda and the
  // emoji.
  EXPECT_EQ(whitespace_word_count(text), 9u);
  // The no-break space and the em space separate words like a plain space, which leaves the danda
  // alone as one word.
  EXPECT_EQ(whitespace_word_count(" \u00a0।\u2003"), 1u);
  const std::vector<HistoryEntry> entries = {entry(text), entry("Ωmega ٣ world")};
  // 123 and ٣ survive the stripping but hold neither a letter nor a Bangla character, so they
  // count for neither language.
  const WordCounts counts = count_bangla_english_words(entries);
  EXPECT_EQ(counts.bangla, 3u);
  EXPECT_EQ(counts.english, 4u);  // world, don't, Ωmega, world
}

TEST(Insights, TopWordsByCountThenBytes) {
  std::string many;
  // Starting at 1000 gives every number four digits, so byte order is also number order.
  for (int i = 0; i < 101; ++i) many += "ক" + std::to_string(1000 + i) + " ";
  const std::vector<HistoryEntry> entries = {
      entry("খ খ ক ক কখ কখ কখ, word word word"), entry(many)};
  // 101 numbered words and three others compete for 100 places. The word with a comma counts with
  // its plain form, which makes 3, and the equally frequent English word is left out.
  const auto top = top_words(entries, 100);
  ASSERT_EQ(top.size(), 100u);
  EXPECT_EQ(top[0], (TopWord{"কখ", 3}));
  EXPECT_EQ(top[1], (TopWord{"ক", 2}));  // a prefix comes first
  EXPECT_EQ(top[2], (TopWord{"খ", 2}));
  EXPECT_EQ(top[3], (TopWord{"ক1000", 1}));
  // Places 3 to 99 hold 97 numbered words, 1000 to 1096; the limit cuts the other four.
  EXPECT_EQ(top[99], (TopWord{"ক1096", 1}));
  // The distinct count ignores the limit: 101 + 3.
  EXPECT_EQ(unique_bangla_words(entries), 104u);
}

TEST(Insights, CategoriesSortByWordsAndAppsCountExactIds) {
  // Documents gets its 3 words from two spellings of one program, which count as two apps but fall
  // in one category.
  const std::vector<HistoryEntry> entries = {
      entry("a b", 0, 0, "WINWORD.EXE"), entry("c", 0, 0, "winword.exe"),
      entry("d e f", 0, 0, "slack"), entry("", 0, 0, "chrome.exe")};
  const CategoryTotals totals = category_summaries(entries);
  EXPECT_EQ(totals.apps, 4u);
  // Equal words keep the fixed order: work before documents, ai before the rest.
  EXPECT_EQ(totals.rows[0], (CategorySummary{AppCategory::Work, "Work messages", 3, 1}));
  // Two entries do not lift Documents above Work: only words are compared, and the tie falls back
  // to category order.
  EXPECT_EQ(totals.rows[1], (CategorySummary{AppCategory::Documents, "Documents", 3, 2}));
  EXPECT_EQ(totals.rows[2].category, AppCategory::Ai);
  EXPECT_EQ(totals.rows[6], (CategorySummary{AppCategory::Other, "Other apps", 0, 0}));
  // An empty text still counts as an entry, but with 0 words Web keeps its fixed place among the
  // empty categories.
  EXPECT_EQ(totals.rows[5], (CategorySummary{AppCategory::Web, "Web", 0, 1}));
}

TEST(Insights, BusiestHourInTheLocalTimeZone) {
  // 1700000000 is 22:13 UTC, 04:13 the next morning in Dhaka (UTC+6).
  const std::vector<HistoryEntry> entries = {entry("a b c", 1700000000.9),
                                             entry("a b", 1700000000 + 7 * 3600)};
  {
    ScopedTimeZone tz(kUtc);
    // The second entry starts at 05:13 UTC with 2 words, against 3 at 22:13. The hour depends on
    // the start alone, and its fraction of .9 s changes nothing.
    EXPECT_EQ(busiest_hour(entries), 22u);
  }
  {
    ScopedTimeZone tz(kDhaka);
    EXPECT_EQ(busiest_hour(entries), 4u);
    EXPECT_EQ(local_hour(0), 6u);
  }
  // Holds for the rest of the test; the zones above ended with their blocks.
  ScopedTimeZone tz(kUtc);
  // Equal words: the earlier hour; an hour touched only by empty entries
  // still exists.
  EXPECT_EQ(busiest_hour(std::vector{entry("x", 5 * 3600), entry("y", 3 * 3600)}), 3u);
  EXPECT_EQ(busiest_hour(std::vector{entry("", 9 * 3600)}), 9u);
  // Neither start names a usable time, yet an hour must come out. With one word each a tie goes to
  // the earlier hour, so it is enough for one of them to land in hour 0.
  EXPECT_EQ(busiest_hour(std::vector{entry("x", std::nan("")), entry("y", 1e300)}), 0u);
  // No entries must stay distinct from midnight, which is hour 0.
  EXPECT_EQ(busiest_hour(std::vector<HistoryEntry>{}), std::nullopt);
}

TEST(Insights, Streaks) {
  using std::chrono::year_month_day;
  // The day before is 29 February, so these streaks also cross a leap day.
  const year_month_day today = *parse_day("2024-03-01");
  // A current streak may end yesterday, since today may still become active; a day with 0 words is
  // not active. Keys that are no real day, such as "soon" or 30 February, are skipped. Two
  // spellings of one day count once: 31 December with both forms of 1 January makes 2, and a 0
  // under one spelling does not cancel the 3 under the other.
  const struct {
    DailyWords daily;
    uint32_t current;
    uint32_t longest;
  } cases[] = {
      {{{"2024-02-28", 5}, {"2024-02-29", 1}}, 2, 2},              // today not active yet
      {{{"2024-02-29", 5}, {"2024-03-01", 1}, {"2024-02-27", 4}}, 2, 2},
      {{{"2024-02-28", 5}, {"2024-03-01", 0}}, 0, 1},              // neither today nor yesterday
      {{{"2024-01-01", 1}, {"2024-01-02", 1}, {"2024-01-04", 1}, {"soon", 9}}, 0, 2},
      {{{"2023-12-31", 1}, {"2024-1-1", 1}, {"2024-01-01", 1}, {"2024-01-02", 0}}, 0, 2},
      {{{"2024-2-29", 5}, {"2024-3-1", 1}}, 2, 2},                 // unpadded keys count alike
      {{{"2024-02-29", 0}, {"2024-2-29", 3}, {"2024-03-01", 1}}, 2, 2},
      {{{"2024-02-30", 1}}, 0, 0},
      {{}, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(current_streak(c.daily, today), c.current) << c.daily.begin()->first;
    EXPECT_EQ(longest_streak(c.daily), c.longest);
  }

  InsightsInput input;
  input.today = "2024-03-01";
  input.daily = {{"2024-02-29", 1}, {"2024-03-01", 1}};
  const nlohmann::json report = nlohmann::json::parse(write_insights_report(insights_report(input, kNow)));
  EXPECT_EQ(report["currentStreak"], 2);
  EXPECT_EQ(report["longestStreak"], 2);
  input.today = "yesterday";  // not a date: the local date now
  // The key is built from the same local day the report falls back to, so this holds in whatever
  // zone the test runs.
  input.daily = {{format_day(local_day(kNow)), 3}};
  EXPECT_EQ(nlohmann::json::parse(write_insights_report(insights_report(input, kNow)))["currentStreak"], 1);
}

TEST(Insights, DayTexts) {
  EXPECT_EQ(format_day(*parse_day("2024-2-9")), "2024-02-09");
  // Each text fails for its own reason: a day the month lacks, a year without a leap day, a
  // missing part, trailing text, a leading sign, wrong separators, a three-digit month, nothing at
  // all.
  for (const char* bad : {"2024-02-30", "2023-02-29", "2024-02", "2024-02-01x", "-2024-01-01",
                          "2024/01/01", "2024-001-01", ""}) {
    EXPECT_FALSE(parse_day(bad)) << bad;
  }
}

TEST(Insights, Comparisons) {
  // The largest unit reached is named and the division rounds down: 249 / 40 gives 6 posts and
  // 89999 / 20000 gives 4 stories. One word more, at 250 or 90000, moves to the next unit and
  // starts again at a singular 1. The last case is the largest uint64_t.
  const std::pair<uint64_t, const char*> cases[] = {
      {0, "Your first words will show up here."},
      {1, "Every word counts. Keep going!"},
      {39, "Every word counts. Keep going!"},
      {40, "You've written 1 Facebook post!"},
      {249, "You've written 6 Facebook posts!"},
      {250, "You've written 1 page of a book!"},
      {1600, "You've written 2 newspaper columns!"},
      {19999, "You've written 3 school textbook chapters!"},
      {20000, "You've written 1 Tagore short story!"},
      {89999, "You've written 4 Tagore short stories!"},
      {90000, "You've written 1 novel!"},
      {18446744073709551615u, "You've written 204963823041217 novels!"},
  };
  for (const auto& [words, sentence] : cases) EXPECT_EQ(insights_comparison(words), sentence);
}

TEST(Insights, ReportOfAFewEntries) {
  ScopedTimeZone tz(kDhaka);
  InsightsInput input;
  input.today = "2024-05-02";
  input.entries = {entry("আমি ভাত খাই আমি", 1700000000, 1700000006, "WhatsApp.exe"),
                   entry("hello there", 1700003600, 1700003610, "WhatsApp.exe")};
  // Searching backwards from position 0 can only match at the start, so this tests a prefix. The
  // first entry starts at 04:13 local time with 4 words, the second an hour later with 2.
  EXPECT_EQ(report_text(input).rfind(
                R"({"apps":1,"bangla":4,"busiestHour":4,"categories":[{"category":"personal",)"
                R"("entries":2,"title":"Personal messages","words":6},{"category":"ai",)",
                0),
            0u);
  const nlohmann::json report = nlohmann::json::parse(write_insights_report(insights_report(input, kNow)));
  // Only the first entry has enough words: 4 in 6 s make 40 a minute. Counting the second as well
  // would give 6 in 16 s, about 23.
  EXPECT_EQ(report["wpm"], 40);
  EXPECT_EQ(report["speedLevel"], "Lightning fast");
  EXPECT_EQ(report["english"], 2);
  EXPECT_EQ(report["uniqueWords"], 3);
  EXPECT_EQ(report["topWords"][0], (nlohmann::json{{"count", 2}, {"word", "আমি"}}));
}

// A year of typing: Bangla words with their punctuation and signs, English
// words, numbers, emoji and the white space of many keyboards, in
// applications of every category written in any case, at any hour.
std::vector<HistoryEntry> year_of_typing(size_t count) {
  // The fixed seed lets a failure be repeated with the same entries.
  std::mt19937 random(2024);
  const auto pick = [&](const auto& list) { return list[random() % std::size(list)]; };
  const char* consonants[] = {"ক", "খ", "গ", "চ", "জ", "ত", "দ", "ন", "প", "ব", "ম", "র", "ল", "স", "হ", "ড়", "য়"};
  // The last sign is the hasanta, so some words end in a mark that must not be stripped.
  const char* vowels[] = {"", "া", "ি", "ী", "ু", "ে", "ো", "ৌ", "্"};
  // Repeating the empty string leaves about a quarter of the words unmarked. The two joiners at
  // the end are invisible but must be stripped like punctuation.
  const char* marks[] = {"", "", "", "।", ",", "!", "?", "॥", "…", "\u200C", "\u200D"};
  const char* english[] = {"hello", "don't", "Ωmega", "meeting", "OK", "naïve", "e-mail", "x"};
  // These cover the sorting of odd pieces: ৪২ is Bangla by its block, 123 is kept but counts for
  // no language, and the emoji and quotes strip to nothing.
  const char* others[] = {"123", "৪২", "😀", "❤️", "“", "”", "(", "--", "٣", "Ⅻ", "#"};
  const char* spaces[] = {" ", " ", " ", "  ", "\t", "\n", "\u00A0", "\u2003", "\u3000"};
  const char* apps[] = {"notepad.exe", "WINWORD.EXE", "winword.exe", "chrome.exe", "WhatsApp.exe",
                        "slack", "Outlook.exe", "ChatGPT.exe", "my-claude-notes", "foomail",
                        "com.apple.Notes", "kivtool", "", "Telegram.exe", "msedge.exe"};
  std::vector<HistoryEntry> entries;
  double t = 1704067200.25;  // 2024-01-01
  for (size_t i = 0; i < count; ++i) {
    std::string text;
    // 0 to 13 words, so empty texts and texts below the three words the speed needs both occur.
    const int words = int(random() % 14);
    for (int w = 0; w < words; ++w) {
      if (w) text += pick(spaces);
      const unsigned kind = random() % 10;
      if (kind < 6) {
        // Joined to the word without a space: a quote is stripped again, while digits become part
        // of the word.
        if (random() % 9 == 0) text += pick(others);
        const int syllables = 1 + int(random() % 3);
        for (int k = 0; k < syllables; ++k) text += std::string(pick(consonants)) + pick(vowels);
        text += pick(marks);
      } else if (kind < 8) {
        text += pick(english);
        if (random() % 4 == 0) text += pick(marks);
      } else {
        text += pick(others);
      }
    }
    if (random() % 20 == 0) text = pick(spaces) + text + pick(spaces);
    // Steps average about 300 s, so 100000 entries span some 347 days. A step of 0 gives two
    // entries the same end, and only their ids then settle which is newer.
    t += double(random() % 600) + (random() % 2 ? 0.5 : 0.0);  // ties now and then
    // From 0 to nearly 30 s, on both sides of the 5 s limit. Thirds mostly have no exact double,
    // so the sum of the durations can depend on the order of adding.
    const double duration = double(random() % 90) / 3.0;
    entries.push_back(HistoryEntry{0, t - duration, t, pick(apps), "App", text});
  }
  return entries;
}

// The report as the figure functions give it, each over every entry.
InsightsReport figures_of(const std::vector<HistoryEntry>& entries, const InsightsInput& input) {
  // `input` gives only the daily counts and today, which must be set to a real day: it is read
  // here without the fallback insights_report has.
  InsightsReport r;
  r.categories = category_summaries(entries);
  r.words = count_bangla_english_words(entries);
  r.wpm = words_per_minute(entries);
  r.speed_level = speed_level(r.wpm);
  r.top_words = top_words(entries, kReportTopWords);
  r.unique_words = unique_bangla_words(entries);
  r.busiest_hour = busiest_hour(entries);
  r.current_streak = current_streak(input.daily, *parse_day(*input.today));
  r.longest_streak = longest_streak(input.daily);
  return r;
}

TEST(InsightsTally, AYearOfHistoryGivesWhatTheFigureFunctionsGive) {
  // Summer time moves the busiest hour of the entries between March and
  // October.
  ScopedTimeZone tz("CET-1CEST,M3.5.0,M10.5.0/3");
  auto store = HistoryStore::open(std::nullopt);
  ASSERT_TRUE(store.ok());
  for (const HistoryEntry& e : year_of_typing(100000)) (*store)->add(e);
  InsightsInput input;
  input.today = "2024-12-31";
  input.daily = {{"2024-12-30", 40}, {"2024-12-31", 2}, {"2024-06-01", 9}};

  // This tally gets rows straight from the store and must restore the newest-first order of the
  // durations itself. The list read below is added as it stands, so the two take different paths
  // through the speed.
  InsightsTally tally(InsightsTally::Order::kNewestFirst);
  (*store)->visit_newest(100000, [&](const HistoryRow& r) {
    tally.add(r.started, r.ended, r.app_id, r.text, r.id);
  });
  const InsightsReport streamed = tally.report(input.daily, *parse_day(*input.today));
  input.entries = (*store)->entries("", 100000, 0);
  // Without the full count, the comparisons could agree on a shortened list.
  ASSERT_EQ(input.entries.size(), 100000u);
  const InsightsReport listed = insights_report(input, kNow);
  const InsightsReport figures = figures_of(input.entries, input);
  EXPECT_EQ(write_insights_report(listed), write_insights_report(figures));
  EXPECT_EQ(write_insights_report(streamed), write_insights_report(figures));
  // Floors against agreement on nearly empty reports. About 6.5 words an entry, six in ten of them
  // Bangla, gives some 390000.
  EXPECT_GT(figures.words.bangla, 100000u);
  EXPECT_GT(figures.words.english, 50000u);
  EXPECT_GT(figures.wpm, 0u);
}

TEST(InsightsTally, LocalHoursAgreeWithLocalHourAcrossTheZonesChanges) {
  // Besides whole hours these have offsets of 30 and 45 minutes, and the last zone shifts by only
  // half an hour, with a summer time that runs across the new year.
  const char* zones[] = {kUtc, kDhaka, "IST-5:30", "NPT-5:45", "CET-1CEST,M3.5.0,M10.5.0/3",
                         "EST5EDT,M3.2.0,M11.1.0", "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0"};
  for (const char* zone : zones) {
    ScopedTimeZone tz(zone);
    // One object answers the whole walk and then the far jumps, so an answer must not depend on
    // the times asked before it.
    LocalHours hours;
    // A step one second short of half an hour drifts through the hour, so samples fall at varying
    // distances from full hours and zone changes. The walk starts a day before 2024 and ends with
    // it.
    for (int64_t t = 1704067200 - 86400; t < 1735689600; t += 1799) {
      ASSERT_EQ(hours.hour(t), local_hour(t)) << zone << " at " << t;
    }
    // Times before 1970 need rounding down: -1 is 23:59:59 of the day before, not hour 0. The ends
    // of int64_t lie beyond any calendar, where both functions must still agree.
    for (const int64_t t : {int64_t(0), int64_t(-1), int64_t(-3600), int64_t(-86401),
                            int64_t(1) << 41, -(int64_t(1) << 50), std::numeric_limits<int64_t>::min(),
                            std::numeric_limits<int64_t>::max()}) {
      EXPECT_EQ(hours.hour(t), local_hour(t)) << zone << " at " << t;
    }
  }
}

}  // namespace
}  // namespace kiv::core
