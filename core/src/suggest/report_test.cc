/*
 * Checks how a weekly report is put together and remembered, from the sampling hash up to the text
 * of shared.json. The folder tests fill a Learned record with words, pairs and counts, run
 * build_report against shared.json in the scratch folder dir_, and in several cases pass the
 * result to write_shared and read the file again. That file is the only state carried from one
 * call to the next, so the order of writes and builds within a test matters. Sampling would make
 * results vary, so the tests fix the key or pick one with key_taking wherever the outcome depends
 * on it.
 */
#include "core/src/suggest/report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <map>

#include "core/src/langdata/model.h"
#include "core/src/langdata/model_writer.h"
#include "core/src/records/learning.h"
#include "core/src/suggest/siphash.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::core {
namespace {

namespace fs = std::filesystem;
using ReportTest = testing::ScratchFolder;
using testing::read;
using testing::write;
using Words = std::vector<std::string>;
using Pairs = std::vector<std::pair<std::string, std::string>>;
// Every report of these tests is made at the same moment.
const std::chrono::system_clock::time_point kNow{std::chrono::seconds(1700000000)};

// A small vocabulary: ids by text and bigram rows by id.
struct FakeModel {
  // The transparent comparator std::less<> lets find take a string_view without building a
  // std::string.
  std::map<std::string, uint32_t, std::less<>> ids;
  std::map<uint32_t, std::vector<uint32_t>> rows;
  ReportVocabulary view() const {
    // Both functions capture this, so the FakeModel must stay alive and in place for as long as
    // the returned vocabulary is used.
    return ReportVocabulary{
        [this](std::string_view w) -> std::optional<uint32_t> {
          const auto it = ids.find(w);
          if (it == ids.end()) return std::nullopt;
          return it->second;
        },
        [this](uint32_t id, size_t n) {
          std::vector<uint32_t> row = rows.contains(id) ? rows.at(id) : std::vector<uint32_t>{};
          // Resizing only a longer row matters: on a shorter one resize would pad with zeros,
          // which would read as followers with id 0.
          if (row.size() > n) row.resize(n);
          return row;
        }};
  }
};

// A key under which every one of `texts` is sampled into the report.
ReportKey key_taking(const Words& texts) {
  // The search starts at the same k each time, so a test gets the same key on every run. It has no
  // upper limit but ends quickly: about 0.7 of the keys take one text, so four texts pass together
  // for roughly one key in four (0.7^4 = 0.24).
  for (uint64_t k = 1;; ++k) {
    const ReportKey key{k, ~k};
    if (std::all_of(texts.begin(), texts.end(),
                    [&](const std::string& t) { return report_sample_value(t, key) < kReportSampleBelow; })) {
      return key;
    }
  }
}

// A distinct reportable word for each number.
std::string bangla_word(int n) {
  static const char* const kLetters[] = {"ক", "খ", "গ", "ঘ", "চ", "ছ", "জ", "ঝ", "ট", "ঠ"};
  std::string w = "প";
  // Digits are written lowest first: 12 gives প, then গ for 2, then খ for 1. The body runs once
  // even for 0, giving পক, which just meets the two-character minimum. n must not be negative, or
  // the index would be too.
  do {
    w += kLetters[n % 10];
    n /= 10;
  } while (n > 0);
  return w;
}

TEST(ReportSampling, SipHashMatchesPublishedVectors) {
  // The two halves are the key bytes 00 to 0f read as little-endian numbers. The vectors are for
  // SipHash-2-4, hence the rounds 2 and 4 here, while the report samples with 1 and 3.
  const uint64_t k0 = 0x0706050403020100ULL, k1 = 0x0f0e0d0c0b0a0908ULL;
  std::string fifteen;
  for (char c = 0; c < 15; ++c) fifteen.push_back(c);
  EXPECT_EQ(siphash("", k0, k1, 2, 4), 0x726fdb47dd0e0e31ULL);
  EXPECT_EQ(siphash(fifteen, k0, k1, 2, 4), 0xa129ca6149be45e5ULL);
  EXPECT_EQ(siphash(fifteen.substr(0, 8), k0, k1, 2, 4), 0x93f5f5799a932462ULL);

  const ReportKey a{1, 2}, b{3, 4};
  const double v = report_sample_value("ভাত", a);
  EXPECT_GE(v, 0.0);
  EXPECT_LT(v, 1.0);
  EXPECT_EQ(v, report_sample_value("ভাত", a));
  EXPECT_NE(v, report_sample_value("ভাত", b));
}

TEST(ReportSampling, ReportableWords) {
  // Length is counted in characters, not bytes: the 20-letter word takes 60 bytes in UTF-8 and
  // still passes.
  const std::pair<std::string, bool> cases[] = {
      {"ভাত", true},
      {"ক", false},                                   // one character
      {"কখগঘঙচছজঝঞটঠডঢণতথদধন", true},               // 20 characters
      {"কখগঘঙচছজঝঞটঠডঢণতথদধনপ", false},             // 21 characters
      {"ক১", false},                                  // Bangla digit
      {"র\u200C্য", true},                            // zero-width non-joiner
      {"র\u200D্য", false},                           // zero-width joiner
      {"ভাত ", false},
      {"ab", false},
  };
  for (const auto& [text, ok] : cases) EXPECT_EQ(is_reportable_word(text), ok) << text;
}

TEST(ReportWords, IsoWeeks) {
  using namespace std::chrono;
  // Most dates lie near a new year, where the ISO year can differ from the calendar year. 3
  // January 2021 is a Sunday whose week has its Thursday on 31 December 2020, so it belongs to
  // 2020-W53.
  const std::pair<year_month_day, const char*> cases[] = {
      {2025y / January / 13, "2025-W03"},  {2021y / January / 3, "2020-W53"},
      {2021y / January / 4, "2021-W01"},   {2024y / December / 30, "2025-W01"},
      {2026y / January / 1, "2026-W01"},   {2020y / December / 31, "2020-W53"},
      {2027y / January / 1, "2026-W53"},   {2023y / January / 1, "2022-W52"},
  };
  for (const auto& [date, week] : cases) EXPECT_EQ(iso_week(date), week);
#ifndef _WIN32
  // Every day of fifty years as the C library writes it (on Linux, where
  // strftime knows %G and %V).
  for (sys_days d = sys_days{2000y / January / 1}; d < sys_days{2050y / January / 1}; d += days{1}) {
    const year_month_day ymd{d};
    std::tm tm{};
    tm.tm_year = static_cast<int>(ymd.year()) - 1900;
    tm.tm_mon = static_cast<int>(static_cast<unsigned>(ymd.month())) - 1;
    tm.tm_mday = static_cast<int>(static_cast<unsigned>(ymd.day()));
    tm.tm_wday = static_cast<int>(weekday{d}.c_encoding());
    // strftime works out %G and %V from the year, weekday and day of the year and does not derive
    // them from the date, so they are filled in by hand. tm_yday counts from 0, so 1 January gives
    // 0.
    tm.tm_yday = static_cast<int>((d - sys_days{ymd.year() / January / 1}).count());
    char text[32];
    std::strftime(text, sizeof text, "%G-W%V", &tm);
    ASSERT_EQ(iso_week(ymd), text) << "day " << d.time_since_epoch().count();
  }
#endif
  const std::string week = iso_week(kNow);
  ASSERT_EQ(week.size(), 8u) << week;
  EXPECT_EQ(week.substr(4, 2), "-W") << week;
  const std::string digits = week.substr(0, 4) + week.substr(6);
  EXPECT_TRUE(std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) << week;
}

TEST_F(ReportTest, WeekGateAndWhatQualifies) {
  Learned learned;
  // Just one word and one pair should survive. The other words fail by a count of 2, by being in
  // the model, by having been sent, and by a Bangla digit; the other pairs by a count of 2, by
  // having no space to split at, and by letters that are not Bangla.
  learned.new_words = {{"নতুন", 3}, {"দুবার", 2}, {"চেনা", 9}, {"পাঠানো", 4}, {"ক১২", 5}};
  learned.pairs = {{"আমি ভাত", 3}, {"আমি জল", 2}, {"আমিভাত", 4}, {"ab cd", 5}};
  FakeModel model{{{"চেনা", 1}}, {}};
  const ReportVocabulary vocabulary = model.view();
  // The old week leaves the weekly gate open, so the list of sent words alone is what holds back
  // পাঠানো.
  write(dir_ / "shared.json", R"({"week":"2000-W01","words":["পাঠানো"],"pairs":[]})");
  const ReportKey key = key_taking({"নতুন", "আমি ভাত"});

  std::optional<Report> report = build_report(shared_file(dir_), learned, &vocabulary, key, "id-1", "linux", "1.0", kNow);
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(report->install_id, "id-1");
  EXPECT_EQ(report->platform, "linux");
  EXPECT_EQ(report->version, "1.0");
  EXPECT_EQ(report->week, iso_week(kNow));
  EXPECT_EQ(report->words, Words{"নতুন"});
  EXPECT_EQ(report->pairs, (Pairs{{"আমি", "ভাত"}}));

  // Without a model the known word may be reported too.
  report = build_report(shared_file(dir_), learned, nullptr, key_taking({"নতুন", "চেনা"}), "", "", "", kNow);
  ASSERT_TRUE(report.has_value());
  // Order follows the counts, 9 before 3, not the order in which the words were listed.
  EXPECT_EQ(report->words, (Words{"চেনা", "নতুন"}));

  // Recorded as sent this week: no report, however much is new.
  write_shared(shared_file(dir_), *report);
  EXPECT_FALSE(build_report(shared_file(dir_), learned, &vocabulary, key, "", "", "", kNow).has_value());
}

TEST_F(ReportTest, NothingQualifyingGivesNoneAndTouchesNothing) {
  Learned learned;
  learned.new_words = {{"দুবার", 2}};
  learned.pairs = {{"আমি জল", 2}};
  EXPECT_FALSE(build_report(shared_file(dir_), learned, nullptr, ReportKey{}, "", "", "", kNow).has_value());
  EXPECT_FALSE(fs::exists(dir_ / "shared.json"));
}

TEST_F(ReportTest, HighestCountsAreTriedFirstUpToTheCaps) {
  Learned learned;
  for (int i = 0; i < 200; ++i) {
    // Word counts run from 3 to 202 without a tie, while i % 50 gives each pair count to four
    // pairs, so the order by text is exercised too.
    learned.new_words[bangla_word(i)] = static_cast<uint32_t>(3 + i);
    learned.pairs[bangla_word(i) + " " + bangla_word(i + 1)] = static_cast<uint32_t>(3 + i % 50);
  }
  const ReportKey key{0x1234, 0x5678};
  const std::optional<Report> report = build_report(shared_file(dir_), learned, nullptr, key, "", "", "", kNow);
  ASSERT_TRUE(report.has_value());

  Words expected;
  // The cap limits words taken, not words tried: one that sampling rejects uses up no place, and
  // the next lower count gets its turn.
  for (int i = 199; i >= 0 && expected.size() < kReportMaxWords; --i) {
    if (report_sample_value(bangla_word(i), key) < kReportSampleBelow) expected.push_back(bangla_word(i));
  }
  EXPECT_EQ(report->words, expected);
  ASSERT_EQ(report->pairs.size(), kReportMaxPairs);
  // Pairs by count, highest first, then by text.
  for (size_t i = 1; i < report->pairs.size(); ++i) {
    const auto count = [&](const std::pair<std::string, std::string>& p) {
      return learned.pairs.at(p.first + " " + p.second);
    };
    const auto& a = report->pairs[i - 1];
    const auto& b = report->pairs[i];
    EXPECT_TRUE(count(a) > count(b) || (count(a) == count(b) && a.first + " " + a.second < b.first + " " + b.second));
  }
}

TEST_F(ReportTest, LanguageModelHoldsBackWhatItKnows) {
  ModelTables tables;
  tables.words = {"<s>", "আমি", "ষোল", "সতেরো", "চেনা"};
  tables.bigram_rows.resize(5);
  for (int i = 0; i < 15; ++i) {
    tables.words.push_back(bangla_word(i));
    // The id is the index of the word just pushed, 5 for the first. These fifteen fillers push the
    // two real followers to places 16 and 17, either side of the limit the report applies.
    tables.bigram_rows[1].push_back(Packed{static_cast<WordId>(tables.words.size() - 1), 1});
  }
  tables.bigram_rows[1].push_back(Packed{2, 2});  // ষোল, the 16th entry
  tables.bigram_rows[1].push_back(Packed{3, 3});  // সতেরো, the 17th
  // The fillers made the vocabulary longer, so the rows grow from 5 to 20 to keep one for each
  // word.
  tables.bigram_rows.resize(tables.words.size());
  tables.unigram_costs.assign(tables.words.size(), 10);
  Result<std::vector<uint8_t>> blob = write_model(tables);
  ASSERT_TRUE(blob.ok()) << blob.error().detail;
  Result<Model> model = Model::from_bytes(*blob);
  ASSERT_TRUE(model.ok()) << model.error().detail;

  Learned learned;
  learned.new_words = {{"চেনা", 5}};
  // A pair with a word the model lacks is never held back.
  learned.pairs = {{"আমি ষোল", 3}, {"আমি সতেরো", 3}, {"অচেনা ষোল", 3}};
  const ReportVocabulary vocabulary = report_vocabulary(*model);
  const std::optional<Report> report =
      build_report(shared_file(dir_), learned, &vocabulary,
                   key_taking({"চেনা", "আমি ষোল", "আমি সতেরো", "অচেনা ষোল"}), "", "", "", kNow);
  ASSERT_TRUE(report.has_value());
  EXPECT_TRUE(report->words.empty());
  // Both counts are 3, so the text decides the order, and অ sorts before আ.
  EXPECT_EQ(report->pairs, (Pairs{{"অচেনা", "ষোল"}, {"আমি", "সতেরো"}}));

  learned.pairs.clear();
  // This overload draws its own random key. The result is still certain, because the only word
  // left is one the model knows.
  EXPECT_FALSE(build_report(shared_file(dir_), learned, &*model, "", "", "", kNow).has_value());
}

TEST_F(ReportTest, SentWordsAndPairsAreNeverOfferedAgain) {
  Report sent;
  sent.week = "2000-W01";
  sent.words = {"নতুন"};
  sent.pairs = {{"আমি", "ভাত"}};
  write_shared(shared_file(dir_), sent);
  Report later = sent;
  later.week = "2000-W02";
  later.words = {"আরও"};
  later.pairs = {};
  write_shared(shared_file(dir_), later);

  const Shared shared = read_shared_file(shared_file(dir_));
  EXPECT_EQ(shared.week, "2000-W02");
  EXPECT_EQ(shared.words, (std::unordered_set<std::string>{"নতুন", "আরও"}));
  // A sent pair is stored as its two words joined by a space, the same form as the keys of
  // learned.pairs.
  EXPECT_EQ(shared.pairs, std::unordered_set<std::string>{"আমি ভাত"});
  EXPECT_EQ(read(dir_ / "shared.json").rfind("{\n  \"week\": \"2000-W02\",\n  \"words\": [", 0), 0u);

  Learned learned;
  // The counts are high, the key takes all three texts, no model is given and the recorded week is
  // long past, so only the record of what was sent can hold them back.
  learned.new_words = {{"নতুন", 50}, {"আরও", 50}};
  learned.pairs = {{"আমি ভাত", 50}};
  EXPECT_FALSE(build_report(shared_file(dir_), learned, nullptr, key_taking({"নতুন", "আরও", "আমি ভাত"}), "", "", "", kNow)
                   .has_value());
}

TEST_F(ReportTest, DamagedSharedFileCountsAsNothingSent) {
  write(dir_ / "shared.json", "[1]");
  Learned learned;
  learned.new_words = {{"নতুন", 3}};
  const std::optional<Report> report = build_report(shared_file(dir_), learned, nullptr, key_taking({"নতুন"}), "", "", "", kNow);
  ASSERT_TRUE(report.has_value());
  write_shared(shared_file(dir_), *report);
  EXPECT_EQ(read_shared_file(shared_file(dir_)).words, std::unordered_set<std::string>{"নতুন"});
}

TEST_F(ReportTest, ReadSharedNeverFails) {
  EXPECT_EQ(read_shared_file(UserFile(posix_file_store(), dir_ / "missing.json")), Shared{});
  for (const char* damaged : {"", "[1]", "{\"week\":null}", "\xff"}) {
    const fs::path path = dir_ / "shared.json";
    write(path, damaged);
    EXPECT_EQ(read_shared_file(shared_file(dir_)), Shared{}) << damaged;
    // What it held is kept beside it, not left for the next write to destroy.
    EXPECT_FALSE(fs::exists(path)) << damaged;
    // The copy set aside is still in the folder, so it is emptied to give the next damaged content
    // a fresh start.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
}

TEST_F(ReportTest, SharedRoundTripAndRepeatedStrings) {
  const fs::path path = dir_ / "shared.json";
  write(path, R"({"week":"2024-W07","words":["ami","ami","tumi"],"pairs":[]})");
  const Shared first = read_shared_file(shared_file(dir_));
  EXPECT_EQ(first, (Shared{"2024-W07", {"ami", "tumi"}, {}}));
  Shared next{"2024-W08", {"সে"}, {"আমি\ttumi"}};
  // The one-argument write_shared only produces the file's text. Saving it replaces the old
  // content, whereas the overload that takes a report adds to it, so nothing from 2024-W07
  // remains.
  ASSERT_TRUE(shared_file(dir_).save(FileState::Read, write_shared(next)).ok());
  // One entry per list keeps the exact text predictable, since the sets have no fixed order.
  EXPECT_EQ(read(path), "{\n  \"week\": \"2024-W08\",\n  \"words\": [\n    \"সে\"\n  ],\n  \"pairs\": [\n"
                        "    \"আমি\\ttumi\"\n  ]\n}");
  EXPECT_EQ(read_shared_file(shared_file(dir_)), next);
  EXPECT_EQ(read_shared_file(UserFile(posix_file_store(), dir_ / "other.json")), Shared{});
}

}  // namespace
}  // namespace kiv::core
