/*
 * Answers the page's requests about typing history and statistics. Each command body takes
 * AppState from the context, then its arguments if it has any, and returns the first error before
 * it touches the store or the disk. History rows come from the store, day totals come from
 * stats.json, and `insights` joins the two. Nothing is kept between calls. Results are filled into
 * plain structs, and the field tables at the end give the JSON keys under which the page receives
 * them.
 */
#include "app/src/commands/history_commands.h"

#include <algorithm>
#include <limits>

#include "app/src/commands/args.h"
#include "app/src/state/app_state.h"
#include "core/src/base/unicode.h"
#include "core/src/insights/days.h"
#include "core/src/insights/insights.h"
#include "core/src/insights/tally.h"
#include "core/src/records/stats.h"

namespace kiv::app {

namespace {

constexpr int64_t kAppsEntries = 5000;
constexpr int64_t kInsightsEntries = 100000;
constexpr size_t kInsightsTopWords = 24;

// An empty query filters nothing out, so this is simply the newest `limit` entries. Without a
// store the vector is empty, which spares the caller a null check.
std::vector<core::HistoryEntry> newest_entries(const AppState& state, int64_t limit) {
  core::HistoryStore* store = state.history_store();
  return store ? store->entries("", limit, 0) : std::vector<core::HistoryEntry>{};
}

// stats.json as the text service last replaced it; empty statistics when
// it is missing or does not read.
core::Stats read_stats(const AppState& state) {
  core::Result<std::string> text = state.files()->read_text(state.data_folder() / kStatsFile);
  if (!text) return {};
  return core::read_stats_text(*text).value_or(core::Stats{});
}

// The daily counts in date order, and their total held to 64 bits.
std::map<std::string, uint64_t> ordered_days(const core::Stats& stats, uint64_t& total) {
  // The keys are dates written year first, such as 2023-11-14, so the map's text order is also
  // date order.
  std::map<std::string, uint64_t> days(stats.daily.begin(), stats.daily.end());
  total = 0;
  for (const auto& [day, words] : days) {
    // Compares with the room left before adding, because unsigned addition would wrap. With 1
    // already counted and a day of 18446744073709551615, the day exceeds the room by one and the
    // total stays at the maximum; from there the room is 0 and later days cannot lower it.
    total = words > std::numeric_limits<uint64_t>::max() - total ? std::numeric_limits<uint64_t>::max()
                                                                  : total + words;
  }
  return days;
}

// Today in the same text form as the keys of `Stats::daily`, so it can be looked up there
// directly.
std::string today_of(const AppState& state) { return core::format_day(core::local_day(state.now())); }

}  // namespace

// Both arguments are read before the store is looked at, so a bad argument is an error even when
// there is no history to list.
Reply history(CommandContext& ctx) {
  core::Result<AppState*> state = ctx.state();
  if (!state) return state.take_error();
  core::Result<std::string> query = read_arg<std::string>(ctx, "query");
  if (!query) return query.take_error();
  core::Result<uint64_t> limit = read_arg<uint64_t>(ctx, "limit");
  if (!limit) return limit.take_error();
  core::HistoryStore* store = (*state)->history_store();
  if (store == nullptr) return std::string("[]");
  // The minimum is taken while the value is still unsigned. 18446744073709551615 becomes
  // 9223372036854775807 here, whereas a direct cast would give -1.
  const auto held = static_cast<int64_t>(std::min<uint64_t>(*limit, std::numeric_limits<int64_t>::max()));
  return core::write_history_entries(store->entries(*query, held, 0));
}

Reply history_count(CommandContext& ctx) {
  core::Result<AppState*> state = ctx.state();
  if (!state) return state.take_error();
  core::HistoryStore* store = (*state)->history_store();
  // A negative count is raised to 0 before the cast, since -1 would otherwise turn into
  // 18446744073709551615.
  return reply(static_cast<uint64_t>(std::max<int64_t>(store ? store->count() : 0, 0)));
}

// Answers null whether or not the id existed, so the page has to list or count again to see the
// effect.
Reply history_delete(CommandContext& ctx) {
  core::Result<AppState*> state = ctx.state();
  if (!state) return state.take_error();
  core::Result<int64_t> id = read_arg<int64_t>(ctx, "id");
  if (!id) return id.take_error();
  if (core::HistoryStore* store = (*state)->history_store()) store->delete_entry(*id);
  return reply_null();
}

Reply history_delete_all(CommandContext& ctx) {
  core::Result<AppState*> state = ctx.state();
  if (!state) return state.take_error();
  if (core::HistoryStore* store = (*state)->history_store()) store->delete_all();
  return reply_null();
}

// Groups entries by lower-cased id, so Notepad.EXE and notepad.exe share one row that keeps the
// spelling of the newer entry.
Reply history_apps(CommandContext& ctx) {
  core::Result<AppState*> state = ctx.state();
  if (!state) return state.take_error();
  std::map<std::string, HistoryApp> apps;
  for (core::HistoryEntry& entry : newest_entries(**state, kAppsEntries)) {
    // Newest first, so the first entry of an id names it.
    std::string key = core::to_lower_full(entry.app_id);
    // try_emplace leaves an existing row alone, which is what lets the newest entry win; assigning
    // through operator[] would let the oldest one win. The key has to be made before this line
    // moves the id out of the entry.
    apps.try_emplace(std::move(key), HistoryApp{std::move(entry.app_id), std::move(entry.app_name)});
  }
  std::vector<HistoryApp> rows;
  rows.reserve(apps.size());
  for (auto& [key, app] : apps) rows.push_back(std::move(app));
  return reply(rows);
}

Reply summary(CommandContext& ctx) {
  core::Result<AppState*> state = ctx.state();
  if (!state) return state.take_error();
  Summary answer;
  // Also sets answer.total, through the reference parameter.
  const std::map<std::string, uint64_t> days = ordered_days(read_stats(**state), answer.total);
  const std::string today = today_of(**state);
  // A day missing from the file leaves `today` at its default of 0.
  if (const auto it = days.find(today); it != days.end()) answer.today = it->second;
  // Parses back the text made above instead of asking the clock again, so the lookup and the
  // streak use the same day even if midnight passes in between. The dereference relies on
  // parse_day accepting what format_day writes.
  answer.streak = core::current_streak(days, *core::parse_day(today));
  return reply(answer);
}

Reply insights(CommandContext& ctx) {
  core::Result<AppState*> state = ctx.state();
  if (!state) return state.take_error();
  const core::Stats stats = read_stats(**state);
  AppInsights answer;
  core::InsightsInput input;
  input.daily = ordered_days(stats, answer.total_words);
  // The newest entries one by one, each text read once.
  core::InsightsTally tally(core::InsightsTally::Order::kNewestFirst);
  // Entries go to the tally through a callback rather than as a vector of up to 100000 texts. The
  // visiting order must agree with the kNewestFirst given to the tally. Without a store the tally
  // stays empty, and the report still gets the daily counts.
  if (core::HistoryStore* store = (*state)->history_store()) {
    store->visit_newest(kInsightsEntries, [&tally](const core::HistoryRow& r) {
      tally.add(r.started, r.ended, r.app_id, r.text, r.id);
    });
  }
  const core::InsightsReport report = tally.report(input.daily, core::local_day((*state)->now()));

  answer.wpm = report.wpm;
  answer.speed_level = report.speed_level;
  answer.comparison = core::insights_comparison(answer.total_words);
  answer.current_streak = report.current_streak;
  answer.longest_streak = report.longest_streak;
  answer.fixes = stats.fixes;
  answer.picks = stats.picks;
  answer.apps = report.categories.apps;
  for (const core::CategorySummary& row : report.categories.rows) {
    // Filled by position, so the order has to follow the members of InsightsCategory; swapping
    // words and entries would still compile.
    answer.categories.push_back({row.category, std::string(row.title), row.words, row.entries});
  }
  answer.bangla = report.words.bangla;
  answer.english = report.words.english;
  // The report's list is ranked, so its head is the top of a shorter one.
  for (size_t i = 0; i < std::min(kInsightsTopWords, report.top_words.size()); ++i) {
    answer.top_words.push_back({report.top_words[i].word, report.top_words[i].count});
  }
  // Taken from the report and not from the shortened list: 41 different words are answered as 41
  // beside 24 rows.
  answer.unique_words = report.unique_words;
  answer.busiest_hour = report.busiest_hour;
  // Moved only now, because the report above reads the map.
  answer.daily = std::move(input.daily);
  return reply(answer);
}

}  // namespace kiv::app

namespace kiv::core::json {

using namespace app;

// The array is static because the returned span does not own it; an automatic array would be gone
// when the caller reads it. The other tables below follow the same pattern.
std::span<const FieldDef<Summary>> RecordTable<Summary>::fields() {
  static const FieldDef<Summary> k[] = {
      field<&Summary::total>("total"),
      field<&Summary::today>("today"),
      field<&Summary::streak>("streak"),
  };
  return k;
}

std::span<const FieldDef<HistoryApp>> RecordTable<HistoryApp>::fields() {
  static const FieldDef<HistoryApp> k[] = {
      field<&HistoryApp::id>("id"),
      field<&HistoryApp::name>("name"),
  };
  return k;
}

std::span<const FieldDef<InsightsCategory>> RecordTable<InsightsCategory>::fields() {
  static const FieldDef<InsightsCategory> k[] = {
      field<&InsightsCategory::category>("category"),
      field<&InsightsCategory::title>("title"),
      field<&InsightsCategory::words>("words"),
      field<&InsightsCategory::entries>("entries"),
  };
  return k;
}

std::span<const FieldDef<InsightsWord>> RecordTable<InsightsWord>::fields() {
  static const FieldDef<InsightsWord> k[] = {
      field<&InsightsWord::word>("word"),
      field<&InsightsWord::count>("count"),
  };
  return k;
}

// The strings are the names the page reads, in camel case, so a member can be renamed without
// changing the answer. A new member needs a line here to reach the page.
std::span<const FieldDef<AppInsights>> RecordTable<AppInsights>::fields() {
  static const FieldDef<AppInsights> k[] = {
      field<&AppInsights::wpm>("wpm"),
      field<&AppInsights::speed_level>("speedLevel"),
      field<&AppInsights::total_words>("totalWords"),
      field<&AppInsights::comparison>("comparison"),
      field<&AppInsights::current_streak>("currentStreak"),
      field<&AppInsights::longest_streak>("longestStreak"),
      field<&AppInsights::fixes>("fixes"),
      field<&AppInsights::picks>("picks"),
      field<&AppInsights::apps>("apps"),
      field<&AppInsights::categories>("categories"),
      field<&AppInsights::bangla>("bangla"),
      field<&AppInsights::english>("english"),
      field<&AppInsights::top_words>("topWords"),
      field<&AppInsights::unique_words>("uniqueWords"),
      field<&AppInsights::busiest_hour>("busiestHour"),
      field<&AppInsights::daily>("daily"),
  };
  return k;
}

}  // namespace kiv::core::json
