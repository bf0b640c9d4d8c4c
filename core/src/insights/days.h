// Calendar days of the daily word counts (keyed "%Y-%m-%d"), streaks of
// active days, and the local time of the process's time zone (TZ).
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kiv::core {

using DailyWords = std::map<std::string, uint64_t>;

// A date written year-month-day with "-" between (the year in digits, month
// and day in one or two digits) that names a real calendar day.
std::optional<std::chrono::year_month_day> parse_day(std::string_view text);
// "%Y-%m-%d".
std::string format_day(std::chrono::year_month_day day);

// The day of `now` in the local time zone.
std::chrono::year_month_day local_day(std::chrono::system_clock::time_point now);
// The local hour (0 to 23) of a Unix time, with the offset in force at that
// instant; 0 for a time the calendar cannot hold.
uint32_t local_hour(int64_t unix_seconds);

// Unix seconds cut to whole ones towards zero: NaN gives 0, values beyond
// the 64-bit range are held at its ends.
int64_t whole_seconds(double unix_seconds);

// local_hour for many times: the zone's offset is looked up once for each
// hour of UTC time and used for the times in it, as long as the hours on
// either side of it start with the same offset (else local_hour answers).
// One thread at a time.
class LocalHours {
 public:
  uint32_t hour(int64_t unix_seconds);

 private:
  std::optional<int64_t> offset_at(int64_t hour);
  std::unordered_map<int64_t, std::optional<int64_t>> offsets_;  // by UTC hour
  // The UTC hour last asked for, whose offset serves every time in it when
  // it is not none (times mostly come in order, many to an hour).
  std::optional<int64_t> last_hour_;
  std::optional<int64_t> last_offset_;
};

// Both streaks count the days whose key parse_day reads and whose count is
// not 0; other keys are skipped.
// Active days going back from today, or from yesterday when today is not
// active.
uint32_t current_streak(const DailyWords& daily, std::chrono::year_month_day today);
// The longest run of consecutive active days.
uint32_t longest_streak(const DailyWords& daily);

}  // namespace kiv::core
