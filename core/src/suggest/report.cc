/*
 * Picks learned words and word pairs for a weekly report and keeps a record of what earlier
 * reports held. build_report reads that record, gives nothing if the current week is already in
 * it, filters the learned items, and takes a random sample from the most used downwards. It does
 * not update the record itself: write_shared has to be called with the report, or the same week
 * and the same items can come up again. The vocabulary, when there is one, serves to leave out
 * what the model already knows.
 */
#include "core/src/suggest/report.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>
#include <unordered_set>

#include "core/src/base/json_fields.h"
#include "core/src/base/os.h"
#include "core/src/base/utf.h"
#include "core/src/langdata/model.h"
#include "core/src/records/learning.h"
#include "core/src/suggest/siphash.h"
#include "core/src/text/bangla_chars.h"

namespace kiv::core {

namespace fs = std::filesystem;

namespace {

// Items learned fewer than three times are left out; a count of exactly 3 passes.
constexpr uint32_t kMinCount = 3;
// How far down a word's bigram row a follower counts as already known.
constexpr size_t kKnownFollowers = 16;
constexpr std::string_view kSharedFile = "shared.json";

// Candidates by count, highest first, then by text.
std::vector<std::pair<std::string, uint32_t>> sorted(
    std::vector<std::pair<std::string, uint32_t>> items) {
  // Comparing the text on equal counts gives a fixed order, which std::sort alone does not promise
  // for ties.
  std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  return items;
}

}  // namespace

std::string iso_week(std::chrono::year_month_day day) {
  using namespace std::chrono;
  const sys_days date{day};
  // An ISO week belongs to the year that holds its Thursday, so the date is moved there first.
  // Friday 2021-01-01 goes back 4 days to Monday and on 3 to Thursday 2020-12-31, which makes the
  // year 2020.
  const sys_days thursday = date - days{weekday{date}.iso_encoding() - 1} + days{3};
  const year week_year = year_month_day{thursday}.year();
  // Whole weeks since January 1, counted from 1. For 2020-12-31 that is 365 / 7 + 1 = 53, giving
  // "2020-W53".
  const auto week = (thursday - sys_days{week_year / January / 1}).count() / 7 + 1;
  char text[32];
  std::snprintf(text, sizeof text, "%d-W%02d", static_cast<int>(week_year), static_cast<int>(week));
  return text;
}

std::string iso_week(std::chrono::system_clock::time_point now) {
  using namespace std::chrono;
  // The week changes at local midnight. If the local time cannot be had, the UTC date below is
  // used instead.
  if (const std::optional<std::tm> tm = os::local_time(system_clock::to_time_t(now))) {
    return iso_week(year{tm->tm_year + 1900} / month{static_cast<unsigned>(tm->tm_mon + 1)} /
                    day{static_cast<unsigned>(tm->tm_mday)});
  }
  return iso_week(year_month_day{floor<days>(now)});
}

bool is_reportable_word(std::string_view text) {
  const std::u32string chars = utf8_to_utf32(text);
  // The limits count code points, not UTF-8 bytes, and joiners count too.
  if (chars.size() < 2 || chars.size() > 20) return false;
  return std::all_of(chars.begin(), chars.end(), [](char32_t c) {
    const bool bangla = is_bangla_letter(c);
    // U+200C, the zero-width non-joiner, may stand inside Bangla words and is no letter, so it is
    // let through by itself.
    return bangla || c == 0x200C;
  });
}

ReportKey random_report_key() {
  std::random_device device;
  // random_device yields 32 bits a call, so two calls fill each 64-bit half of the key.
  const auto draw = [&] { return (uint64_t{device()} << 32) | device(); };
  return ReportKey{draw(), draw()};
}

double report_sample_value(std::string_view text, const ReportKey& key) {
  std::string bytes(text);
  // The byte 0xff never occurs in valid UTF-8, so it marks the end of the text. It is part of the
  // hashed input, so dropping it would change the sample value of every text.
  bytes.push_back('\xff');
  const uint64_t hash = siphash(bytes, key.k0, key.k1, 1, 3);
  // The shift keeps the top 53 bits, as many as a double holds exactly, so the result is at least
  // 0 and below 1. A hash with only its top bit set gives 2^52 * 2^-53 = 0.5.
  return static_cast<double>(hash >> 11) * 0x1p-53;
}

ReportVocabulary report_vocabulary(const Model& model) {
  // Both functions hold the model by reference, so it must outlive the returned vocabulary.
  return ReportVocabulary{
      [&model](std::string_view word) { return model.word_id(word); },
      [&model](uint32_t id, size_t n) {
        std::vector<uint32_t> ids;
        for (const Packed entry : model.bigram_row(id)) {
          if (ids.size() == n) break;
          ids.push_back(entry.word);
        }
        return ids;
      }};
}

std::optional<Report> build_report(const UserFile& shared_record, const Learned& learned,
                                   const Model* model, std::string_view install_id,
                                   std::string_view platform, std::string_view version,
                                   std::chrono::system_clock::time_point now) {
  if (!model) {
    // Each call draws a new key, so calling again with the same learned words may pick a different
    // sample.
    return build_report(shared_record, learned, nullptr, random_report_key(), install_id, platform,
                        version, now);
  }
  const ReportVocabulary vocabulary = report_vocabulary(*model);
  return build_report(shared_record, learned, &vocabulary, random_report_key(), install_id, platform,
                      version, now);
}

std::optional<Report> build_report(const UserFile& shared_record, const Learned& learned,
                                   const ReportVocabulary* vocabulary, const ReportKey& key,
                                   std::string_view install_id, std::string_view platform,
                                   std::string_view version,
                                   std::chrono::system_clock::time_point now) {
  // Reading has a side effect: a damaged record is set aside here.
  const Shared shared = read_shared_file(shared_record);
  const std::string week = iso_week(now);
  if (week == shared.week) return std::nullopt;

  const auto word_id = [&](std::string_view w) -> std::optional<uint32_t> {
    // Without a vocabulary no word counts as known, so only the other filters apply.
    if (!vocabulary) return std::nullopt;
    return vocabulary->word_id(w);
  };

  std::vector<std::pair<std::string, uint32_t>> words;
  for (const auto& [word, count] : learned.new_words) {
    if (count < kMinCount || !is_reportable_word(word) || shared.words.contains(word)) continue;
    if (word_id(word)) continue;
    words.emplace_back(word, count);
  }
  std::vector<std::pair<std::string, uint32_t>> pairs;
  for (const auto& [pair, count] : learned.pairs) {
    if (count < kMinCount || shared.pairs.contains(pair)) continue;
    const size_t space = pair.find(' ');
    if (space == std::string::npos) continue;
    const std::string_view first = std::string_view(pair).substr(0, space);
    const std::string_view second = std::string_view(pair).substr(space + 1);
    // The split is at the first space, so each half has to pass as a word by itself.
    if (!is_reportable_word(first) || !is_reportable_word(second)) continue;
    if (vocabulary) {
      const auto a = vocabulary->word_id(first);
      const auto b = vocabulary->word_id(second);
      // A pair is dropped only if the model knows both words and has the second among the first 16
      // followers of the first. A follower further down the row is still reported.
      if (a && b) {
        const std::vector<uint32_t> row = vocabulary->first_followers(*a, kKnownFollowers);
        if (std::find(row.begin(), row.end(), *b) != row.end()) continue;
      }
    }
    pairs.emplace_back(pair, count);
  }

  Report report;
  report.install_id = std::string(install_id);
  report.platform = std::string(platform);
  report.version = std::string(version);
  report.week = week;
  for (auto& [word, count] : sorted(std::move(words))) {
    if (report.words.size() == kReportMaxWords) break;
    // Sampling comes before the limit counts: a word that is not drawn uses up no place, and the
    // loop goes on to less used ones. The count only decides the order and is not put in the
    // report.
    if (report_sample_value(word, key) < kReportSampleBelow) report.words.push_back(word);
  }
  for (auto& [pair, count] : sorted(std::move(pairs))) {
    if (report.pairs.size() == kReportMaxPairs) break;
    if (report_sample_value(pair, key) >= kReportSampleBelow) continue;
    const size_t space = pair.find(' ');
    report.pairs.emplace_back(pair.substr(0, space), pair.substr(space + 1));
  }
  // With nothing drawn there is no report to record, so the week stays open for another try.
  if (report.words.empty() && report.pairs.empty()) return std::nullopt;
  return report;
}

UserFile shared_file(const fs::path& folder, std::shared_ptr<const FileStore> files) {
  return UserFile(std::move(files), folder / kSharedFile);
}

Shared read_shared_file(const UserFile& shared) {
  Loaded<Shared> loaded = shared.load<Shared>(read_shared);
  // Whether or not setting the file aside works, the loaded value is returned and the caller
  // carries on.
  if (loaded.state == FileState::Damaged) (void)shared.files()->set_aside(shared.path());
  return std::move(loaded.value);
}

void write_shared(const UserFile& shared_record, const Report& report) {
  // Loads the record again so that the new items are added to what is stored now, and passes the
  // state found on to the save.
  Loaded<Shared> loaded = shared_record.load<Shared>(read_shared);
  Shared& shared = loaded.value;
  shared.week = report.week;
  for (const std::string& word : report.words) shared.words.insert(word);
  // Joined with one space, the form of the keys in learned.pairs; build_report looks pairs up by
  // that key and would not find them in another form.
  for (const auto& [first, second] : report.pairs) shared.pairs.insert(first + " " + second);
  (void)shared_record.save(loaded.state, write_shared(shared));
}

}  // namespace kiv::core
