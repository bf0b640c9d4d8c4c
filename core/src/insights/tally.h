// The figures of an insights report gathered one entry at a time, each text
// read once: its white-space words counted for the speed, the categories
// and the hours, and its insights words sorted into Bangla and English and
// the Bangla ones counted. The result is the one the figure functions of
// insights.h give for the same entries (a test holds them to it); they
// read every text once per figure, which a year of history made too slow.
//
// A tally belongs to one thread at a time. It reads the process's local
// time zone for the busiest hour.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/src/insights/days.h"
#include "core/src/insights/insights.h"

namespace kiv::core {

class InsightsTally {
 public:
  // The order of the list the entries stand for, in which the speed adds up
  // their durations, as words_per_minute does: the order they are added
  // in, or the history's newest first (by `ended`, then by id, highest
  // first), whatever order the rows come in.
  enum class Order { kAsAdded, kNewestFirst };
  explicit InsightsTally(Order order = Order::kAsAdded) : order_(order) {}

  void add(double started, double ended, std::string_view app_id, std::string_view text,
           int64_t id = 0);
  void add(const HistoryEntry& e) { add(e.started, e.ended, e.app_id, e.text, e.id); }

  // The report of the entries added, with at most `top` top words and the
  // streaks of `daily` counted from `today`.
  InsightsReport report(const DailyWords& daily, std::chrono::year_month_day today,
                        size_t top = kReportTopWords) const;

 private:
  // Eight bytes at a time: the words are short, and a year of them is
  // hashed once each.
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept;
  };
  template <class V>
  using TextMap = std::unordered_map<std::string, V, TextHash, std::equal_to<>>;

  TextMap<AppCategory> apps_;  // by app id as written
  // The last entry's app, which the next entry mostly shares, and its
  // category.
  std::string last_app_;
  AppCategory last_category_ = AppCategory::Other;
  bool any_app_ = false;
  std::array<CategorySummary, 7> categories_{};  // in category order
  TextMap<uint64_t> bangla_words_;
  WordCounts words_;
  // The entries the speed takes: their words, and their durations summed
  // as they come or, newest first, kept until the report.
  struct Timed {
    double ended;
    int64_t id;
    double seconds;
  };
  Order order_;
  uint64_t timed_words_ = 0;
  double timed_seconds_ = 0;
  bool timed_any_ = false;
  std::vector<Timed> timed_;
  std::array<std::optional<uint64_t>, 24> hours_{};
  LocalHours local_hours_;
};

}  // namespace kiv::core
