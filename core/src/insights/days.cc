#include "core/src/insights/days.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <vector>

#include "core/src/base/os.h"

namespace kiv::core {

namespace {

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;

// Reads min..max ASCII digits at `pos`.
std::optional<int> digits(std::string_view text, size_t& pos, size_t min, size_t max) {
  size_t n = 0;
  int value = 0;
  while (pos < text.size() && n < max && text[pos] >= '0' && text[pos] <= '9') {
    value = value * 10 + (text[pos] - '0');
    ++pos;
    ++n;
  }
  if (n < min) return std::nullopt;
  return value;
}

// The days with a count that is not 0, read by parse_day, sorted, each once:
// both streaks count the same days, however their keys are written
// ("2024-5-1" and "2024-05-01" are one day).
std::vector<sys_days> active_days(const DailyWords& daily) {
  std::vector<sys_days> dates;
  for (const auto& [key, count] : daily) {
    if (count == 0) continue;
    if (auto day = parse_day(key)) dates.push_back(sys_days{*day});
  }
  std::sort(dates.begin(), dates.end());
  dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
  return dates;
}

}  // namespace

std::optional<year_month_day> parse_day(std::string_view text) {
  size_t pos = 0;
  auto y = digits(text, pos, 1, 4);
  if (!y || pos >= text.size() || text[pos++] != '-') return std::nullopt;
  auto m = digits(text, pos, 1, 2);
  if (!m || pos >= text.size() || text[pos++] != '-') return std::nullopt;
  auto d = digits(text, pos, 1, 2);
  if (!d || pos != text.size()) return std::nullopt;
  const year_month_day day{std::chrono::year(*y), std::chrono::month(static_cast<unsigned>(*m)),
                           std::chrono::day(static_cast<unsigned>(*d))};
  if (!day.ok()) return std::nullopt;
  return day;
}

std::string format_day(year_month_day day) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d-%02u-%02u", static_cast<int>(day.year()),
                static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
  return buf;
}

year_month_day local_day(std::chrono::system_clock::time_point now) {
  const std::optional<std::tm> tm = os::local_time(std::chrono::system_clock::to_time_t(now));
  if (!tm) return year_month_day{std::chrono::floor<days>(now)};
  return year_month_day{std::chrono::year(tm->tm_year + 1900),
                        std::chrono::month(static_cast<unsigned>(tm->tm_mon + 1)),
                        std::chrono::day(static_cast<unsigned>(tm->tm_mday))};
}

uint32_t local_hour(int64_t unix_seconds) {
  const std::optional<std::tm> tm = os::local_time(static_cast<std::time_t>(unix_seconds));
  return tm ? static_cast<uint32_t>(tm->tm_hour) : 0;
}

int64_t whole_seconds(double t) {
  if (std::isnan(t)) return 0;
  if (t >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (t <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(t);
}

std::optional<int64_t> LocalHours::offset_at(int64_t hour) {
  const auto [it, added] = offsets_.try_emplace(hour);
  if (!added) return it->second;
  const int64_t t = hour * 3600;
  if (const std::optional<std::tm> tm = os::local_time(static_cast<std::time_t>(t))) {
    const year_month_day day{std::chrono::year(tm->tm_year + 1900),
                             std::chrono::month(static_cast<unsigned>(tm->tm_mon + 1)),
                             std::chrono::day(static_cast<unsigned>(tm->tm_mday))};
    const int64_t local = int64_t(sys_days{day}.time_since_epoch().count()) * 86400 +
                          tm->tm_hour * 3600 + tm->tm_min * 60 + tm->tm_sec;
    it->second = local - t;
  }
  return it->second;
}

uint32_t LocalHours::hour(int64_t t) {
  // Far from today's calendar (and from overflow) every time is asked.
  constexpr int64_t kNear = int64_t(1) << 40;
  if (t <= -kNear || t >= kNear) return local_hour(t);
  const int64_t hour = t >= 0 ? t / 3600 : -((-t + 3599) / 3600);
  if (last_hour_ != hour) {
    last_hour_ = hour;
    last_offset_ = offset_at(hour);
    if (last_offset_ != offset_at(hour + 1)) last_offset_.reset();
  }
  if (!last_offset_) return local_hour(t);
  const int64_t local = t + *last_offset_;
  const int64_t in_day = ((local % 86400) + 86400) % 86400;
  return static_cast<uint32_t>(in_day / 3600);
}

uint32_t current_streak(const DailyWords& daily, year_month_day today) {
  const std::vector<sys_days> dates = active_days(daily);
  const auto active = [&dates](sys_days day) {
    return std::binary_search(dates.begin(), dates.end(), day);
  };
  if (!today.ok()) return 0;
  sys_days day{today};
  if (!active(day)) day -= days{1};
  uint32_t streak = 0;
  while (active(day)) {
    ++streak;
    day -= days{1};
  }
  return streak;
}

uint32_t longest_streak(const DailyWords& daily) {
  const std::vector<sys_days> dates = active_days(daily);
  uint32_t longest = 0;
  uint32_t run = 0;
  for (size_t i = 0; i < dates.size(); ++i) {
    run = (i > 0 && dates[i] - dates[i - 1] == days{1}) ? run + 1 : 1;
    longest = std::max(longest, run);
  }
  return longest;
}

}  // namespace kiv::core
