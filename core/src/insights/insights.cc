#include "core/src/insights/insights.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>


#include "core/src/base/unicode.h"
#include "core/src/base/utf.h"
#include "core/src/insights/days.h"
#include "core/src/text/bangla_chars.h"

namespace kiv::core {

namespace {


bool is_numeric(char32_t c) {
  const GeneralCategory category = general_category(c);
  return category == GeneralCategory::kDecimalNumber || category == GeneralCategory::kLetterNumber ||
         category == GeneralCategory::kOtherNumber;
}

bool kept_at_ends(char32_t c) { return is_bangla_block(c) || is_alphabetic(c) || is_numeric(c); }

template <class Pred>
bool any_scalar(std::string_view text, Pred pred) {
  for (size_t pos = 0; pos < text.size();) {
    if (pred(decode_utf8(text, pos))) return true;
  }
  return false;
}

// Calls f with each white-space word of the text.
template <class F>
void for_each_whitespace_word(std::string_view text, F f) {
  size_t start = std::string_view::npos;
  for (size_t pos = 0; pos < text.size();) {
    const size_t at = pos;
    const bool space = is_unicode_whitespace(decode_utf8(text, pos));
    if (space && start != std::string_view::npos) {
      f(text.substr(start, at - start));
      start = std::string_view::npos;
    } else if (!space && start == std::string_view::npos) {
      start = at;
    }
  }
  if (start != std::string_view::npos) f(text.substr(start));
}

std::string_view strip_ends(std::string_view piece) {
  size_t first = piece.size();
  size_t end = 0;
  for (size_t pos = 0; pos < piece.size();) {
    const size_t at = pos;
    if (kept_at_ends(decode_utf8(piece, pos))) {
      first = std::min(first, at);
      end = pos;
    }
  }
  return first < end ? piece.substr(first, end - first) : std::string_view();
}

// Every Bangla insights word with its count, in byte order.
std::map<std::string, uint64_t, std::less<>> bangla_word_counts(
    std::span<const HistoryEntry> entries) {
  std::map<std::string, uint64_t, std::less<>> counts;
  for (const HistoryEntry& e : entries) {
    for (std::string_view w : insights_words(e.text)) {
      if (!any_scalar(w, is_bangla_block)) continue;
      auto it = counts.find(w);
      if (it == counts.end()) it = counts.emplace(std::string(w), 0).first;
      ++it->second;
    }
  }
  return counts;
}

std::vector<TopWord> top_of(const std::map<std::string, uint64_t, std::less<>>& counts,
                            size_t limit) {
  std::vector<TopWord> words;
  words.reserve(counts.size());
  for (const auto& [w, n] : counts) words.push_back({w, n});
  // The map is in byte order already, so a stable sort by count keeps it
  // among equal counts.
  std::stable_sort(words.begin(), words.end(),
                   [](const TopWord& a, const TopWord& b) { return a.count > b.count; });
  if (words.size() > limit) words.resize(limit);
  return words;
}

struct Unit {
  uint64_t size;
  std::string_view singular;
  std::string_view plural;
};

constexpr Unit kUnits[] = {
    {90000, "novel", "novels"},
    {20000, "Tagore short story", "Tagore short stories"},
    {5000, "school textbook chapter", "school textbook chapters"},
    {800, "newspaper column", "newspaper columns"},
    {250, "page of a book", "pages of a book"},
    {40, "Facebook post", "Facebook posts"},
};

}  // namespace

uint64_t whitespace_word_count(std::string_view text) {
  uint64_t n = 0;
  for_each_whitespace_word(text, [&n](std::string_view) { ++n; });
  return n;
}

std::vector<std::string_view> insights_words(std::string_view text) {
  std::vector<std::string_view> words;
  for_each_whitespace_word(text, [&words](std::string_view piece) {
    const std::string_view w = strip_ends(piece);
    if (!w.empty()) words.push_back(w);
  });
  return words;
}

uint32_t words_per_minute(std::span<const HistoryEntry> entries) {
  uint64_t words = 0;
  double seconds = 0.0;
  bool any = false;
  for (const HistoryEntry& e : entries) {
    const double duration = e.ended - e.started;
    if (!(duration >= 5.0)) continue;
    const uint64_t n = whitespace_word_count(e.text);
    if (n < 3) continue;
    words += n;
    seconds += duration;
    any = true;
  }
  if (!any) return 0;
  const double wpm = std::round(static_cast<double>(words) / (seconds / 60.0));
  if (!(wpm > 0.0)) return 0;
  if (wpm >= 4294967295.0) return std::numeric_limits<uint32_t>::max();
  return static_cast<uint32_t>(wpm);
}

std::string_view speed_level(uint32_t wpm) {
  if (wpm == 0) return "Not enough typing yet";
  if (wpm < 15) return "Getting started";
  if (wpm < 25) return "Steady";
  if (wpm < 40) return "Fast";
  return "Lightning fast";
}

std::string insights_comparison(uint64_t words) {
  if (words == 0) return "Your first words will show up here.";
  for (const Unit& unit : kUnits) {
    if (words < unit.size) continue;
    const uint64_t n = words / unit.size;
    return "You've written " + std::to_string(n) + " " +
           std::string(n == 1 ? unit.singular : unit.plural) + "!";
  }
  return "Every word counts. Keep going!";
}

CategoryTotals category_summaries(std::span<const HistoryEntry> entries) {
  CategoryTotals totals;
  for (size_t i = 0; i < kAppCategories.size(); ++i) {
    totals.rows[i].category = kAppCategories[i];
    totals.rows[i].title = app_category_title(kAppCategories[i]);
  }
  std::set<std::string_view> apps;
  for (const HistoryEntry& e : entries) {
    CategorySummary& row = totals.rows[static_cast<size_t>(app_category(e.app_id))];
    row.words += whitespace_word_count(e.text);
    ++row.entries;
    apps.insert(e.app_id);
  }
  std::stable_sort(totals.rows.begin(), totals.rows.end(),
                   [](const CategorySummary& a, const CategorySummary& b) {
                     return a.words > b.words;
                   });
  totals.apps = apps.size();
  return totals;
}

WordCounts count_bangla_english_words(std::span<const HistoryEntry> entries) {
  WordCounts counts;
  for (const HistoryEntry& e : entries) {
    for (std::string_view w : insights_words(e.text)) {
      if (any_scalar(w, is_bangla_block)) {
        ++counts.bangla;
      } else if (any_scalar(w, is_alphabetic)) {
        ++counts.english;
      }
    }
  }
  return counts;
}

std::vector<TopWord> top_words(std::span<const HistoryEntry> entries, size_t limit) {
  return top_of(bangla_word_counts(entries), limit);
}

uint64_t unique_bangla_words(std::span<const HistoryEntry> entries) {
  return bangla_word_counts(entries).size();
}

std::optional<uint32_t> busiest_hour(std::span<const HistoryEntry> entries) {
  if (entries.empty()) return std::nullopt;
  std::array<std::optional<uint64_t>, 24> hours;
  for (const HistoryEntry& e : entries) {
    auto& words = hours[local_hour(whole_seconds(e.started))];
    words = words.value_or(0) + whitespace_word_count(e.text);
  }
  std::optional<uint32_t> best;
  for (uint32_t h = 0; h < hours.size(); ++h) {
    if (hours[h] && (!best || *hours[h] > *hours[*best])) best = h;
  }
  return best;
}

InsightsRecord insights_record(const InsightsReport& report) {
  InsightsRecord r;
  r.apps = report.categories.apps;
  r.bangla = report.words.bangla;
  r.busiest_hour = report.busiest_hour;
  for (const CategorySummary& row : report.categories.rows) {
    r.categories.push_back({row.category, row.entries, std::string(row.title), row.words});
  }
  r.current_streak = report.current_streak;
  r.english = report.words.english;
  r.longest_streak = report.longest_streak;
  r.speed_level = std::string(report.speed_level);
  r.top_words = report.top_words;
  r.unique_words = report.unique_words;
  r.wpm = report.wpm;
  return r;
}

std::string write_insights_report(const InsightsReport& report) {
  return json::write_text(insights_record(report));
}

}  // namespace kiv::core

namespace kiv::core::json {

std::span<const FieldDef<CategoryRecord>> RecordTable<CategoryRecord>::fields() {
  static const FieldDef<CategoryRecord> k[] = {
      field<&CategoryRecord::category>("category"),
      field<&CategoryRecord::entries>("entries"),
      field<&CategoryRecord::title>("title"),
      field<&CategoryRecord::words>("words"),
  };
  return k;
}

std::span<const FieldDef<TopWord>> RecordTable<TopWord>::fields() {
  static const FieldDef<TopWord> k[] = {
      field<&TopWord::count>("count"),
      field<&TopWord::word>("word"),
  };
  return k;
}

std::span<const FieldDef<InsightsRecord>> RecordTable<InsightsRecord>::fields() {
  static const FieldDef<InsightsRecord> k[] = {
      field<&InsightsRecord::apps>("apps"),
      field<&InsightsRecord::bangla>("bangla"),
      field<&InsightsRecord::busiest_hour>("busiestHour"),
      field<&InsightsRecord::categories>("categories"),
      field<&InsightsRecord::current_streak>("currentStreak"),
      field<&InsightsRecord::english>("english"),
      field<&InsightsRecord::longest_streak>("longestStreak"),
      field<&InsightsRecord::speed_level>("speedLevel"),
      field<&InsightsRecord::top_words>("topWords"),
      field<&InsightsRecord::unique_words>("uniqueWords"),
      field<&InsightsRecord::wpm>("wpm"),
  };
  return k;
}

}  // namespace kiv::core::json
