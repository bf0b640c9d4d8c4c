// The commands over the typing history and statistics: the History screen
// (`history`, `history_count`, `history_delete`, `history_delete_all`), the
// applications to exclude (`history_apps`), the home screen's `summary`
// and the Insights screen's `insights`. All immediate.
//
// They read AppState's history store (none: an empty history, never an
// error) and stats.json of the data folder, afresh on every call (missing
// or invalid: empty statistics). Only the two deletes change anything. The
// text service writes both from other processes meanwhile; each call sees
// them as they are when it runs. "Today" is the local date of AppState's
// clock.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/src/commands/command.h"
#include "core/src/records/history_entry.h"

namespace kiv::app {

inline constexpr const char* kStatsFile = "stats.json";

struct Summary {
  uint64_t total = 0;  // words of every day of stats.json
  uint64_t today = 0;
  uint32_t streak = 0;  // active days back from today, or from yesterday
};

struct HistoryApp {
  std::string id;  // as the newest entry of its lower-cased id stores it
  std::string name;
};

struct InsightsCategory {
  core::AppCategory category = core::AppCategory::Other;
  std::string title;
  uint64_t words = 0;
  uint64_t entries = 0;
};

struct InsightsWord {
  std::string word;
  uint64_t count = 0;
};

// The Insights screen's figures: the first eight and `daily` from
// stats.json, the rest from the newest 100000 history entries.
struct AppInsights {
  uint32_t wpm = 0;
  std::string speed_level;
  uint64_t total_words = 0;
  std::string comparison;
  uint32_t current_streak = 0;
  uint32_t longest_streak = 0;
  uint64_t fixes = 0;
  uint64_t picks = 0;
  uint64_t apps = 0;
  std::vector<InsightsCategory> categories;  // most words first
  uint64_t bangla = 0;
  uint64_t english = 0;
  std::vector<InsightsWord> top_words;  // at most 24
  uint64_t unique_words = 0;
  std::optional<uint32_t> busiest_hour;
  std::map<std::string, uint64_t> daily;
};

// `limit` is held to the signed 64-bit range.
Reply history(CommandContext& ctx);
Reply history_count(CommandContext& ctx);
Reply history_delete(CommandContext& ctx);
Reply history_delete_all(CommandContext& ctx);
// One row per application id among the newest 5000 entries, ids compared
// in full Unicode lower case, in byte order of that form.
Reply history_apps(CommandContext& ctx);
Reply summary(CommandContext& ctx);
Reply insights(CommandContext& ctx);

// The family's commands: the page's name, how it runs, the body.
inline constexpr std::array kHistoryCommands{
    Command{"history", Runs::kImmediate, &history},
    Command{"history_count", Runs::kImmediate, &history_count},
    Command{"history_delete", Runs::kImmediate, &history_delete},
    Command{"history_delete_all", Runs::kImmediate, &history_delete_all},
    Command{"history_apps", Runs::kImmediate, &history_apps},
    Command{"summary", Runs::kImmediate, &summary},
    Command{"insights", Runs::kImmediate, &insights},
};

}  // namespace kiv::app

namespace kiv::core::json {

template <>
struct RecordTable<app::Summary> {
  static constexpr std::string_view kName = "Summary";
  static constexpr bool kStrictArray = false;
  static std::span<const FieldDef<app::Summary>> fields();
};

template <>
struct RecordTable<app::HistoryApp> {
  static constexpr std::string_view kName = "HistoryApp";
  static constexpr bool kStrictArray = false;
  static std::span<const FieldDef<app::HistoryApp>> fields();
};

template <>
struct RecordTable<app::InsightsCategory> {
  static constexpr std::string_view kName = "InsightsCategory";
  static constexpr bool kStrictArray = false;
  static std::span<const FieldDef<app::InsightsCategory>> fields();
};

template <>
struct RecordTable<app::InsightsWord> {
  static constexpr std::string_view kName = "InsightsWord";
  static constexpr bool kStrictArray = false;
  static std::span<const FieldDef<app::InsightsWord>> fields();
};

template <>
struct RecordTable<app::AppInsights> {
  static constexpr std::string_view kName = "AppInsights";
  static constexpr bool kStrictArray = false;
  static std::span<const FieldDef<app::AppInsights>> fields();
};

}  // namespace kiv::core::json
