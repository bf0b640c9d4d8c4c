#include "core/src/session/stats.h"

#include <gtest/gtest.h>

#include "core/src/testing/fake_file_store.h"
#include "core/src/testing/fake_folder_lock.h"
#include "core/src/testing/fixture_engine.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::core {
namespace {

using testing::FakeFileStore;

namespace fs = std::filesystem;

TEST(BanglaWords, CountsPiecesHoldingABanglaCharacter) {
  EXPECT_EQ(count_bangla_words("আমি ভাত খাই"), 3u);
  EXPECT_EQ(count_bangla_words("hello ১২"), 1u);
  EXPECT_EQ(count_bangla_words("hello"), 0u);
  EXPECT_EQ(count_bangla_words("  (আমি),\u00A0x\tক\n"), 2u);
  EXPECT_EQ(count_bangla_words(""), 0u);
}

class StatsTest : public testing::ScratchFolder {};

TEST_F(StatsTest, CountsWordsPicksAndFixes) {
  const fs::path folder = dir_ / "new" / "Kiv";  // created by the first commit
  TypingStats stats(folder);
  stats.record_commit("hello", std::nullopt, "2025-03-01");
  stats.flush();
  ASSERT_TRUE(fs::exists(folder / "stats.json"));
  EXPECT_TRUE(read_stats(folder).daily.empty());

  stats.record_commit("আমি ভাত খাই", CommitRecord{"আমি ভাত খাই", "x", true}, "2025-03-01");
  stats.record_commit("ভালো", CommitRecord{"ভালো", "ভাল", false}, "2025-03-02");
  stats.record_commit("আমি", CommitRecord{"আমি", "আমি", false}, "2025-03-02");
  stats.record_commit("তুমি", CommitRecord{"আমি", "x", true}, "2025-03-02");
  stats.flush();
  const Stats on_disk = read_stats(folder);
  EXPECT_EQ(on_disk.daily, (std::unordered_map<std::string, uint64_t>{{"2025-03-01", 3},
                                                                      {"2025-03-02", 3}}));
  EXPECT_EQ(on_disk.picks, 1u);
  EXPECT_EQ(on_disk.fixes, 1u);
  EXPECT_EQ(stats.snapshot(), on_disk);
}

TEST_F(StatsTest, KeepsTheCountsOfOtherProcesses) {
  testing::write(dir_ / "stats.json", R"({"daily":{"2025-03-01":5},"picks":2})");
  TypingStats first(dir_);
  TypingStats second(dir_);  // another application on the same folder
  first.record_commit("আমি", std::nullopt, "2025-03-01");
  second.record_commit("তুমি আমি", CommitRecord{"তুমি আমি", "x", true}, "2025-03-01");
  first.record_commit("ভাত", std::nullopt, "2025-03-01");
  first.flush();
  second.flush();
  const Stats on_disk = read_stats(dir_);
  EXPECT_EQ(on_disk.daily.at("2025-03-01"), 9u);
  EXPECT_EQ(on_disk.picks, 3u);
}

TEST_F(StatsTest, CountsStopAtTheLargestValue) {
  testing::write(dir_ / "stats.json",
                 R"({"daily":{"2025-03-01":18446744073709551614},"picks":18446744073709551615})");
  TypingStats stats(dir_);
  stats.record_commit("আমি ভাত", CommitRecord{"আমি ভাত", "x", true}, "2025-03-01");
  stats.flush();
  const Stats on_disk = read_stats(dir_);
  EXPECT_EQ(on_disk.daily.at("2025-03-01"), UINT64_MAX);
  EXPECT_EQ(on_disk.picks, UINT64_MAX);
  EXPECT_EQ(stats.snapshot(), on_disk);
}

TEST_F(StatsTest, SetsABrokenFileAsideBeforeReplacingIt) {
  const std::string broken = R"({"fixes":1,"fixes":2})";
  testing::write(dir_ / "stats.json", broken);
  TypingStats stats(dir_);
  EXPECT_EQ(stats.snapshot(), Stats{});
  stats.record_commit("আমি", std::nullopt, "2025-03-01");
  stats.flush();
  EXPECT_EQ(read_stats(dir_).daily.at("2025-03-01"), 1u);
  ASSERT_EQ(testing::set_aside_count(dir_ / "stats.json"), 1);
  for (const auto& entry : fs::directory_iterator(dir_)) {
    if (entry.path().filename().string().starts_with("stats.json.bad-")) {
      EXPECT_EQ(testing::read(entry.path()), broken);
    }
  }
}

TEST(StatsFiles, AnUnreadableFileKeepsItsTotalsAndTheCountsWait) {
  // A sharing violation or refused access: the file is neither set aside
  // nor replaced, and the counts made meanwhile are added once it reads.
  auto files = std::make_shared<FakeFileStore>();
  const fs::path folder = "/u/Kiv";
  const std::string totals = R"({"daily":{"2025-03-01":5},"picks":2})";
  files->put(folder / "stats.json", totals);
  TypingStats stats(folder, files, testing::by_hand_writer());
  files->fail(folder / "stats.json", ErrorCode::AccessDenied);
  stats.record_commit("আমি", std::nullopt, "2025-03-01");
  stats.record_commit("তুমি", CommitRecord{"তুমি", "x", true}, "2025-03-01");
  stats.flush();
  EXPECT_EQ(files->text(folder / "stats.json"), totals);
  EXPECT_EQ(files->set_aside_count(), 0u);
  EXPECT_EQ(stats.snapshot().daily.at("2025-03-01"), 7u);

  files->recover(folder / "stats.json");
  stats.record_commit("ভাত", std::nullopt, "2025-03-01");
  stats.flush();
  const Stats on_disk = read_stats_text(files->text(folder / "stats.json").value_or("")).value_or({});
  EXPECT_EQ(on_disk.daily.at("2025-03-01"), 8u);
  EXPECT_EQ(on_disk.picks, 3u);
  EXPECT_EQ(files->set_aside_count(), 0u);
}

TEST_F(StatsTest, AFailedWriteKeepsTheCountsForTheNextCommit) {
  // A file where the user folder should be: every write fails.
  const fs::path folder = dir_ / "Kiv";
  testing::write(folder, "not a folder");
  TypingStats stats(folder);
  stats.record_commit("আমি", std::nullopt, "2025-03-01");
  stats.flush();  // this write fails
  fs::remove(folder);
  stats.record_commit("তুমি", std::nullopt, "2025-03-01");
  stats.flush();
  EXPECT_EQ(read_stats(folder).daily.at("2025-03-01"), 2u);
}

}  // namespace
}  // namespace kiv::core
