// The figures of the insights screen, computed from the typing history and
// the daily word counts: speed and its level, words per category of
// application, Bangla and English word counts, the most frequent Bangla
// words, the busiest hour and streaks of active days.
//
// Pure functions without shared state: any thread may call them at once. The
// busiest hour uses the process's local time zone, and the report takes the
// time of its caller's clock for today when the input names no day.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/src/insights/app_category.h"
#include "core/src/records/history_entry.h"

namespace kiv::core {

// Maximal runs of characters that are not white space.
uint64_t whitespace_word_count(std::string_view text);
// White-space words with everything that is neither a letter, a number nor
// a Bangla character stripped from both ends; pieces left empty are dropped.
std::vector<std::string_view> insights_words(std::string_view text);

// Over entries of at least 5 seconds and 3 words; 0 when there are none.
uint32_t words_per_minute(std::span<const HistoryEntry> entries);
std::string_view speed_level(uint32_t wpm);
// A sentence comparing a word count with familiar pieces of writing.
std::string insights_comparison(uint64_t words);

struct CategorySummary {
  AppCategory category = AppCategory::Other;
  std::string_view title;
  uint64_t words = 0;
  uint64_t entries = 0;

  bool operator==(const CategorySummary&) const = default;
};

struct CategoryTotals {
  std::array<CategorySummary, 7> rows;  // most words first; ties in category order
  uint64_t apps = 0;                    // distinct app ids as written
};
CategoryTotals category_summaries(std::span<const HistoryEntry> entries);

struct WordCounts {
  uint64_t bangla = 0;
  uint64_t english = 0;  // words with a letter of any other script
};
WordCounts count_bangla_english_words(std::span<const HistoryEntry> entries);

struct TopWord {
  std::string word;
  uint64_t count = 0;

  bool operator==(const TopWord&) const = default;
};
// Bangla words by count, most first; equal counts in byte order.
std::vector<TopWord> top_words(std::span<const HistoryEntry> entries, size_t limit);
uint64_t unique_bangla_words(std::span<const HistoryEntry> entries);
// The local hour in which the most words were started; the earliest among
// equals; none without entries.
std::optional<uint32_t> busiest_hour(std::span<const HistoryEntry> entries);

inline constexpr size_t kReportTopWords = 100;

struct InsightsReport {
  uint32_t wpm = 0;
  std::string_view speed_level;
  CategoryTotals categories;
  WordCounts words;
  uint64_t unique_words = 0;
  std::vector<TopWord> top_words;
  std::optional<uint32_t> busiest_hour;
  uint32_t current_streak = 0;
  uint32_t longest_streak = 0;
};

// `now` stands for today when the input names no day (or no real one).
// Made by one pass of an InsightsTally (tally.cc).
InsightsReport insights_report(const InsightsInput& input, std::chrono::system_clock::time_point now);

// The JSON form of the report, its keys in byte order: {"apps","bangla",
// "busiestHour" (null without entries),"categories":[{"category","entries",
// "title","words"}],"currentStreak","english","longestStreak","speedLevel",
// "topWords":[{"count","word"}],"uniqueWords","wpm"}.
struct CategoryRecord {
  AppCategory category = AppCategory::Other;
  uint64_t entries = 0;
  std::string title;
  uint64_t words = 0;
};
struct InsightsRecord {
  uint64_t apps = 0;
  uint64_t bangla = 0;
  std::optional<uint32_t> busiest_hour;
  std::vector<CategoryRecord> categories;
  uint32_t current_streak = 0;
  uint64_t english = 0;
  uint32_t longest_streak = 0;
  std::string speed_level;
  std::vector<TopWord> top_words;
  uint64_t unique_words = 0;
  uint32_t wpm = 0;
};
InsightsRecord insights_record(const InsightsReport& report);
// The record written compact.
std::string write_insights_report(const InsightsReport& report);

}  // namespace kiv::core

namespace kiv::core::json {

template <>
struct RecordTable<CategoryRecord> {
  static constexpr std::string_view kName = "CategoryRecord";
  static constexpr bool kStrictArray = false;
  static std::span<const FieldDef<CategoryRecord>> fields();
};

template <>
struct RecordTable<TopWord> {
  static constexpr std::string_view kName = "TopWord";
  static constexpr bool kStrictArray = false;
  static std::span<const FieldDef<TopWord>> fields();
};

template <>
struct RecordTable<InsightsRecord> {
  static constexpr std::string_view kName = "InsightsRecord";
  static constexpr bool kStrictArray = false;
  static std::span<const FieldDef<InsightsRecord>> fields();
};

}  // namespace kiv::core::json
