/*
 * Reads a date-time text strictly from left to right and turns it into seconds since 1970. One
 * position moves through the text: the small readers advance it only on a match, and the first
 * mismatch ends the parse with no value. Ranges are checked as soon as each number is read, so the
 * day arithmetic at the end sees only dates that exist.
 */
#include "app/src/announce/date_time.h"

namespace kiv::app {

namespace {

// Reads `count` ASCII digits at `pos`, advancing it.
std::optional<int> digits(std::string_view text, size_t& pos, size_t count) {
  // The subtraction is unsigned and relies on pos never passing the end, which holds because each
  // advance follows a check.
  if (text.size() - pos < count) return std::nullopt;
  int value = 0;
  for (size_t i = 0; i < count; ++i) {
    const char c = text[pos + i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  pos += count;
  return value;
}

bool take(std::string_view text, size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must already be 1 to 12, since it indexes the table.
  return month == 2 && is_leap(year) ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
  // Counts January and February as the end of the previous year, which puts the leap day last and
  // keeps the month formula regular.
  y -= m <= 2;
  // The -399 makes the division round down for negative years: January of year 0 becomes year -1,
  // era -1, yoe 399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // For November 14, (153 * 8 + 2) / 5 + 13 = 258 days since March 1.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

constexpr std::string_view kMinusSign = "\u2212";

}  // namespace

std::optional<int64_t> parse_date_time(std::string_view text) {
  size_t pos = 0;
  const std::optional<int> year = digits(text, pos, 4);
  if (!year || !take(text, pos, '-')) return std::nullopt;
  const std::optional<int> month = digits(text, pos, 2);
  if (!month || *month < 1 || *month > 12 || !take(text, pos, '-')) return std::nullopt;
  const std::optional<int> day = digits(text, pos, 2);
  if (!day || *day < 1 || *day > days_in_month(*year, *month)) return std::nullopt;
  if (pos >= text.size() || (text[pos] != 'T' && text[pos] != 't' && text[pos] != ' ')) return std::nullopt;
  ++pos;
  const std::optional<int> hour = digits(text, pos, 2);
  if (!hour || *hour > 23 || !take(text, pos, ':')) return std::nullopt;
  const std::optional<int> minute = digits(text, pos, 2);
  if (!minute || *minute > 59 || !take(text, pos, ':')) return std::nullopt;
  std::optional<int> second = digits(text, pos, 2);
  if (!second || *second > 60) return std::nullopt;
  // This holds in any minute, so 23:59:60 and 23:59:59 give the same instant.
  if (*second == 60) second = 59;
  if (take(text, pos, '.')) {
    const size_t start = pos;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
    if (pos == start) return std::nullopt;
  }

  int64_t offset = 0;
  if (take(text, pos, 'Z') || take(text, pos, 'z')) {
    offset = 0;
  } else {
    int sign = 0;
    if (take(text, pos, '+')) sign = 1;
    else if (take(text, pos, '-')) sign = -1;
    else if (text.substr(pos).starts_with(kMinusSign)) {
      // The sign is more than one byte in UTF-8, so take(), which compares a single char, cannot
      // match it.
      pos += kMinusSign.size();
      sign = -1;
    } else {
      return std::nullopt;
    }
    const std::optional<int> hours = digits(text, pos, 2);
    if (!hours || *hours > 23 || !take(text, pos, ':')) return std::nullopt;
    const std::optional<int> minutes = digits(text, pos, 2);
    if (!minutes || *minutes > 59) return std::nullopt;
    offset = sign * (int64_t{*hours} * 3600 + int64_t{*minutes} * 60);
  }
  if (pos != text.size()) return std::nullopt;

  const int64_t days = days_from_civil(*year, static_cast<unsigned>(*month), static_cast<unsigned>(*day));
  // A zone ahead of UTC shows a later clock, so its offset is subtracted. 2023-11-14T22:13:20Z
  // gives 19675 * 86400 + 80000 = 1700000000.
  return days * 86400 + int64_t{*hour} * 3600 + int64_t{*minute} * 60 + *second - offset;
}

}  // namespace kiv::app
