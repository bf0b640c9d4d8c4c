// The weekly shared learning report: a small sample of new Bangla words and
// frequent word pairs that the language model lacks, at most once per ISO
// week, and shared.json, which records the week of the last sent report and
// everything ever sent so that nothing is offered twice.
//
// The engine never talks to the network: its caller sends the report and
// hands it back to write_shared on success. These functions hold no engine
// lock; they work on a copy of the learned state and of the model handle.
// shared.json is a user file (user_file.h), read and written without a lock;
// a damaged one is set aside as soon as it is read, since it only keeps a
// week from being reported twice.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/src/platform/file_store.h"
#include "core/src/platform/user_file.h"

namespace kiv::core {

struct Learned;
struct Report;
struct Shared;
class Model;

// The ISO week of a date, "%G-W%V" (2025-W03): the year of its week's
// Thursday and the week number within it. Computed here, not by strftime,
// which has no %G or %V on Windows.
std::string iso_week(std::chrono::year_month_day day);
// The ISO week of the local date of `now`.
std::string iso_week(std::chrono::system_clock::time_point now);
// 2 to 20 characters, each a Bangla letter or sign (no digit) or U+200C.
bool is_reportable_word(std::string_view text);

// The 128-bit key of one report's sampling; each report draws a new one.
struct ReportKey {
  uint64_t k0 = 0;
  uint64_t k1 = 0;
};
ReportKey random_report_key();
// A number in [0, 1) from SipHash-1-3 of the text's bytes and 0xFF.
double report_sample_value(std::string_view text, const ReportKey& key);
// A text is taken into the report when its sample value is below this.
inline constexpr double kReportSampleBelow = 0.7;
inline constexpr size_t kReportMaxWords = 30;
inline constexpr size_t kReportMaxPairs = 100;

// What the report asks of a language model.
struct ReportVocabulary {
  std::function<std::optional<uint32_t>(std::string_view)> word_id;
  // The word ids of at most the first n entries of a word's bigram row.
  std::function<std::vector<uint32_t>(uint32_t id, size_t n)> first_followers;
};
ReportVocabulary report_vocabulary(const Model& model);

// shared.json of a user folder.
UserFile shared_file(const std::filesystem::path& folder,
                     std::shared_ptr<const FileStore> files = posix_file_store());
// What the file holds; an empty record when it is missing, unreadable or
// damaged.
Shared read_shared_file(const UserFile& shared);

// The report, or none when a report was already sent this week (by
// `shared`) or nothing qualifies. Without a model no word is held back as
// known.
std::optional<Report> build_report(const UserFile& shared, const Learned& learned,
                                   const Model* model, std::string_view install_id,
                                   std::string_view platform, std::string_view version,
                                   std::chrono::system_clock::time_point now);
std::optional<Report> build_report(const UserFile& shared, const Learned& learned,
                                   const ReportVocabulary* vocabulary, const ReportKey& key,
                                   std::string_view install_id, std::string_view platform,
                                   std::string_view version,
                                   std::chrono::system_clock::time_point now);

// Records a sent report in shared.json: its week, and its words and pairs
// added to everything sent before. Failures are silent.
void write_shared(const UserFile& shared, const Report& report);

}  // namespace kiv::core
