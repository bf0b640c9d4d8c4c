/*
 * Builds an insights report in one pass over the entries. For each entry, add walks the text once,
 * sorting characters into classes and closing a word at white space, then books the word count
 * under the entry's category, its starting hour and, if it is long enough, the speed. report only
 * reads these totals, ranking, rounding and labelling copies, so entries may still be added
 * afterwards. insights_report settles which day is today and runs a tally over a list in its given
 * order.
 */
#include "core/src/insights/tally.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/src/base/unicode.h"
#include "core/src/base/utf.h"
#include "core/src/text/bangla_chars.h"

namespace kiv::core {

namespace {

// What a character is to the insights words.
enum : uint8_t {
  // Separate bits, so a word can gather the classes of its characters with OR.
  kSpace = 1,   // Unicode White_Space: ends a white-space word
  kKept = 2,    // a letter, a number or a Bangla character: kept at a word's ends
  kLetter = 4,  // Unicode Alphabetic
  kBangla = 8,  // U+0980 to U+09FF
};

// The Bangla test comes before the alphabetic one, so Bangla letters never carry kLetter and signs
// such as the hasanta are kept like letters. A result of 0 means the character is stripped at a
// word's ends.
uint8_t class_of(char32_t c) {
  if (is_unicode_whitespace(c)) return kSpace;
  if (is_bangla_block(c)) return kKept | kBangla;
  if (is_alphabetic(c)) return kKept | kLetter;
  const GeneralCategory g = general_category(c);
  const bool number = g == GeneralCategory::kDecimalNumber || g == GeneralCategory::kLetterNumber ||
                      g == GeneralCategory::kOtherNumber;
  return number ? kKept : 0;
}

// The ASCII characters' classes, from the same tables.
const std::array<uint8_t, 128>& ascii_classes() {
  static const std::array<uint8_t, 128> table = [] {
    std::array<uint8_t, 128> t{};
    for (char32_t c = 0; c < 128; ++c) t[c] = class_of(c);
    return t;
  }();
  return table;
}

// The class of the character at `pos`, which moves past it. ASCII and the
// Bangla block (E0 A6 or A7, then a continuation byte) are read without
// decoding; anything else as decode_utf8 reads it.
uint8_t next_class(std::string_view text, size_t& pos, const std::array<uint8_t, 128>& ascii) {
  // Plain char may be signed, and the comparisons with 0x80 and 0xE0 need values from 0 to 255.
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char b = byte(pos);
  if (b < 0x80) {
    ++pos;
    return ascii[b];
  }
  // E0 A6 covers U+0980 to U+09BF and E0 A7 the rest of the block: ক is E0 A6 95. The length is
  // tested first, so a sequence cut off by the end of the text goes to decode_utf8.
  if (b == 0xE0 && pos + 2 < text.size() && (byte(pos + 1) == 0xA6 || byte(pos + 1) == 0xA7) &&
      (byte(pos + 2) & 0xC0) == 0x80) {
    pos += 3;
    return kKept | kBangla;
  }
  return class_of(decode_utf8(text, pos));
}

}  // namespace

size_t InsightsTally::TextHash::operator()(std::string_view s) const noexcept {
  constexpr uint64_t kMul = 0x9E3779B97F4A7C15u;
  // Starting from the length keeps texts apart that differ only in trailing zero bytes, since the
  // last piece is padded with zeros.
  uint64_t h = s.size() * kMul;
  size_t i = 0;
  for (; s.size() - i >= 8; i += 8) {
    uint64_t eight;
    std::memcpy(&eight, s.data() + i, 8);
    h = (h ^ eight) * kMul;
    h ^= h >> 29;
  }
  uint64_t rest = 0;
  std::memcpy(&rest, s.data() + i, s.size() - i);
  h = (h ^ rest) * kMul;
  // Multiplying carries bits only upwards, so the high half is folded into the low bits.
  return static_cast<size_t>(h ^ (h >> 32));
}

void InsightsTally::add(double started, double ended, std::string_view app_id, std::string_view text,
                        int64_t id) {
  const std::array<uint8_t, 128>& ascii = ascii_classes();
  uint64_t words = 0;  // white-space words
  // The white-space word being read: its kept span and what it holds.
  bool in_word = false;
  size_t kept_begin = std::string_view::npos, kept_end = 0;
  uint8_t holds = 0;
  const auto end_word = [&] {
    ++words;
    if (kept_begin != std::string_view::npos) {
      // One Bangla character decides: a word mixing scripts counts as Bangla and never as English
      // too.
      if (holds & kBangla) {
        ++words_.bangla;
        const std::string_view w = text.substr(kept_begin, kept_end - kept_begin);
        // Looking up by view builds a string only for a word not seen before.
        if (auto it = bangla_words_.find(w); it != bangla_words_.end()) {
          ++it->second;
        } else {
          bangla_words_.emplace(std::string(w), 1);
        }
      } else if (holds & kLetter) {
        ++words_.english;
      }
    }
    in_word = false;
    kept_begin = std::string_view::npos;
    holds = 0;
  };
  for (size_t pos = 0; pos < text.size();) {
    const size_t at = pos;
    const uint8_t c = next_class(text, pos, ascii);
    if (c & kSpace) {
      if (in_word) end_word();
      continue;
    }
    in_word = true;
    if (c & kKept) {
      if (kept_begin == std::string_view::npos) kept_begin = at;
      // Moves on at every kept character, so the span ends after the last one: in "don't!" the
      // final t takes the apostrophe in, and the exclamation mark stays out.
      kept_end = pos;
      holds |= c;
    }
  }
  // A text that ends without white space still has its last word open.
  if (in_word) end_word();

  // any_app_ is needed for a first entry with an empty id: it equals the initial last_app_ and
  // would otherwise never reach apps_.
  if (!any_app_ || app_id != last_app_) {
    auto app = apps_.find(app_id);
    if (app == apps_.end()) app = apps_.emplace(std::string(app_id), app_category(app_id)).first;
    last_app_.assign(app_id);
    last_category_ = app->second;
    any_app_ = true;
  }
  CategorySummary& row = categories_[static_cast<size_t>(last_category_)];
  row.words += words;
  ++row.entries;

  const double duration = ended - started;
  // A duration that is not a number fails this comparison and stays out of the sum.
  if (duration >= 5.0 && words >= 3) {
    timed_words_ += words;
    timed_any_ = true;
    if (order_ == Order::kAsAdded) {
      timed_seconds_ += duration;
    } else {
      // Sums of doubles depend on their order, so the durations wait until report can sort them.
      timed_.push_back({ended, id, duration});
    }
  }
  auto& hour = hours_[local_hours_.hour(whole_seconds(started))];
  // An entry without words still sets its hour, to 0, which tells it apart from an hour nothing
  // started in.
  hour = hour.value_or(0) + words;
}

InsightsReport InsightsTally::report(const DailyWords& daily, std::chrono::year_month_day today,
                                     size_t top) const {
  InsightsReport r;
  for (size_t i = 0; i < kAppCategories.size(); ++i) {
    r.categories.rows[i] = categories_[i];
    // Rows are filled by enum value in add and labelled here by position, so kAppCategories must
    // list the categories in enum order.
    r.categories.rows[i].category = kAppCategories[i];
    r.categories.rows[i].title = app_category_title(kAppCategories[i]);
  }
  std::stable_sort(r.categories.rows.begin(), r.categories.rows.end(),
                   [](const CategorySummary& a, const CategorySummary& b) { return a.words > b.words; });
  r.categories.apps = apps_.size();
  r.words = words_;

  if (timed_any_) {
    double seconds = timed_seconds_;
    if (order_ == Order::kNewestFirst) {
      // A copy, because report is const and the tally may go on growing.
      std::vector<Timed> newest = timed_;
      const auto newer = [](const Timed& a, const Timed& b) {
        return a.ended != b.ended ? a.ended > b.ended : a.id > b.id;
      };
      // Rows mostly come oldest first.
      std::reverse(newest.begin(), newest.end());
      if (!std::is_sorted(newest.begin(), newest.end(), newer)) std::sort(newest.begin(), newest.end(), newer);
      for (const Timed& t : newest) seconds += t.seconds;
    }
    // No division by zero: each timed entry adds at least 5 s.
    const double wpm = std::round(static_cast<double>(timed_words_) / (seconds / 60.0));
    // Converting a double beyond the range of uint32_t is undefined, so large values are capped
    // first.
    if (wpm >= 4294967295.0) {
      r.wpm = std::numeric_limits<uint32_t>::max();
    } else if (wpm > 0.0) {
      r.wpm = static_cast<uint32_t>(wpm);
    }
  }
  r.speed_level = speed_level(r.wpm);

  // Most counted first; equal counts in byte order.
  std::vector<std::pair<std::string_view, uint64_t>> counted(bangla_words_.begin(), bangla_words_.end());
  const auto before = [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  };
  const size_t kept = std::min(top, counted.size());
  // Orders only the places that are kept, not the whole vocabulary.
  std::partial_sort(counted.begin(), counted.begin() + static_cast<std::ptrdiff_t>(kept), counted.end(), before);
  for (size_t i = 0; i < kept; ++i) r.top_words.push_back({std::string(counted[i].first), counted[i].second});
  r.unique_words = bangla_words_.size();

  for (uint32_t h = 0; h < hours_.size(); ++h) {
    // Only a strictly larger count replaces the hour found so far, so the earliest wins a tie.
    if (hours_[h] && (!r.busiest_hour || *hours_[h] > *hours_[*r.busiest_hour])) r.busiest_hour = h;
  }
  r.current_streak = current_streak(daily, today);
  r.longest_streak = longest_streak(daily);
  return r;
}

InsightsReport insights_report(const InsightsInput& input,
                               std::chrono::system_clock::time_point now) {
  std::optional<std::chrono::year_month_day> today;
  if (input.today) today = parse_day(*input.today);
  if (!today) today = local_day(now);

  InsightsTally tally;
  for (const HistoryEntry& e : input.entries) tally.add(e);
  return tally.report(input.daily, *today);
}

}  // namespace kiv::core
