#include "core/src/suggest/personal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "core/src/base/file_io.h"
#include "core/src/records/learning.h"
#include "core/src/testing/fake_clock.h"
#include "core/src/testing/fake_folder_lock.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::core {
namespace {

namespace fs = std::filesystem;
using PersonalTest = testing::ScratchFolder;
using testing::read;
using testing::set_aside_count;
using testing::write;
using Counts = std::unordered_map<std::string, uint32_t>;

Learned file_state(const fs::path& path) {
  Result<Learned> learned = read_learned(read(path));
  EXPECT_TRUE(learned.ok()) << read(path);
  return learned.ok() ? *learned : Learned{};
}

void learn_times(Personal& store, std::string_view word, int times) {
  for (int i = 0; i < times; ++i) store.learn(std::nullopt, word, true);
}

// Every word marks the file; the writer, when it runs, saves all that
// waits in one go.
TEST_F(PersonalTest, TheWriterSavesEveryLearnedWord) {
  const fs::path path = dir_ / "user" / "learned.json";
  const std::shared_ptr<FolderWriter> writer = testing::by_hand_writer();
  Personal store = Personal::load(path, posix_file_store(), writer);
  store.learn(std::nullopt, "আমি", false);
  for (int i = 1; i < 19; ++i) store.learn("আমি", "ভাত", true);
  store.learn("ভাত", "খাই", true);
  EXPECT_FALSE(fs::exists(path));  // learning never writes itself
  EXPECT_EQ(writer->run_waiting(), 1u);
  const Learned saved = file_state(path);
  EXPECT_EQ(saved.words, (Counts{{"আমি", 1}, {"ভাত", 18}, {"খাই", 1}}));
  EXPECT_EQ(saved.pairs, (Counts{{"আমি ভাত", 18}, {"ভাত খাই", 1}}));
  EXPECT_EQ(saved.new_words, (Counts{{"আমি", 1}}));
  EXPECT_FALSE(saved.seeded);
  EXPECT_EQ(store.snapshot(), saved);
  EXPECT_EQ(writer->rounds(), 1u);

  store.learn(std::nullopt, "জল", true);
  EXPECT_EQ(writer->run_waiting(), 1u);
  EXPECT_EQ(file_state(path).words.at("জল"), 1u);
}

TEST_F(PersonalTest, TwoStoresOnOneFileSumTheirCounts) {
  const fs::path path = dir_ / "learned.json";
  write(path, R"({"words":{"ভাত":5},"pairs":{},"newWords":{},"seeded":true})");
  // Their writers run when the test says, so the saves come in this order.
  Personal a = Personal::load(path, posix_file_store(), testing::by_hand_writer());
  Personal b = Personal::load(path, posix_file_store(), testing::by_hand_writer());
  a.learn("আমি", "ভাত", false);
  b.learn("আমি", "ভাত", false);
  a.flush();
  b.flush();
  const Learned saved = file_state(path);
  EXPECT_EQ(saved.words, (Counts{{"ভাত", 7}}));
  EXPECT_EQ(saved.pairs, (Counts{{"আমি ভাত", 2}}));
  EXPECT_EQ(saved.new_words, (Counts{{"ভাত", 2}}));
  EXPECT_TRUE(saved.seeded);
  EXPECT_EQ(b.word_count("ভাত"), 7u);
  // a has nothing new, so it neither writes nor re-reads until it learns.
  EXPECT_EQ(a.word_count("ভাত"), 6u);
  a.learn(std::nullopt, "জল", true);
  a.flush();
  EXPECT_EQ(a.word_count("ভাত"), 7u);
  EXPECT_EQ(file_state(path).words, (Counts{{"ভাত", 7}, {"জল", 1}}));
}

TEST_F(PersonalTest, LearningFromManyThreadsCountsEveryWord) {
  const fs::path path = dir_ / "learned.json";
  Personal store = Personal::load(path);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) threads.emplace_back([&store] { learn_times(store, "ভাত", 55); });
  for (std::thread& t : threads) t.join();
  store.flush();
  EXPECT_EQ(file_state(path).words, (Counts{{"ভাত", 220}}));
}

TEST_F(PersonalTest, PruneCutsToTheLimitByCountThenRecencyThenKey) {
  struct Case {
    Counts counts;
    size_t limit;
    Recency recency;
    Counts kept;
  } cases[] = {
      {{{"a", 3}, {"b", 2}, {"c", 1}}, 3, {}, {{"a", 3}, {"b", 2}, {"c", 1}}},
      {{{"a", 4}, {"b", 3}, {"c", 2}, {"d", 1}}, 3, {}, {{"a", 4}, {"b", 3}, {"c", 2}}},
      // Equal counts at the cut: the more recent stays, else the first key.
      {{{"a", 4}, {"b", 3}, {"c", 2}, {"d", 2}}, 3, {}, {{"a", 4}, {"b", 3}, {"c", 2}}},
      {{{"a", 4}, {"b", 3}, {"c", 2}, {"d", 2}}, 3, {{"d", 7}}, {{"a", 4}, {"b", 3}, {"d", 2}}},
      {{{"a", 1}, {"b", 1}, {"c", 1}}, 2, {{"c", 2}, {"a", 1}}, {{"c", 1}, {"a", 1}}},
      // Never emptied, even when every count is the same.
      {{{"a", 1}, {"b", 1}, {"c", 1}}, 2, {}, {{"a", 1}, {"b", 1}}},
      {{{"a", 1}, {"b", 1}}, 1, {}, {{"a", 1}}},
  };
  for (Case& c : cases) {
    prune_counts(c.counts, c.limit, c.recency);
    EXPECT_EQ(c.counts, c.kept);
  }
}

TEST_F(PersonalTest, SaveCutsEachMapToTheLimit) {
  const fs::path path = dir_ / "learned.json";
  Learned big;
  for (uint32_t i = 0; i <= Personal::kMaxEntries; ++i) {
    big.words["w" + std::to_string(i)] = i + 10;
    big.new_words["n" + std::to_string(i)] = 7;
  }
  big.words["w0"] = 5;
  ASSERT_TRUE(replace_file(path, write_learned(big)).ok());
  Personal store = Personal::load(path);
  store.learn(std::nullopt, "w0", true);  // 6: still the lowest
  store.flush();
  const Learned saved = file_state(path);
  EXPECT_EQ(saved.words.size(), Personal::kMaxEntries);
  EXPECT_FALSE(saved.words.contains("w0"));
  EXPECT_EQ(saved.words.at("w1"), 11u);
  // All share one count: the last key in byte order goes.
  EXPECT_EQ(saved.new_words.size(), Personal::kMaxEntries);
  EXPECT_FALSE(saved.new_words.contains("n9999"));
}

// A file of words seen once, as most are, past the limit: the words just
// typed stay and the map is cut to the limit, never emptied.
TEST_F(PersonalTest, AFullMapOfEqualCountsKeepsTheLimitAndTheNewestWords) {
  const fs::path path = dir_ / "learned.json";
  Learned full;
  for (uint32_t i = 0; i < Personal::kMaxEntries + 100; ++i) full.words["old" + std::to_string(i)] = 1;
  ASSERT_TRUE(replace_file(path, write_learned(full)).ok());
  Personal store = Personal::load(path);
  for (int i = 0; i < 7; ++i) store.learn(std::nullopt, "new" + std::to_string(i), true);
  store.flush();
  const Learned saved = file_state(path);
  EXPECT_EQ(saved.words.size(), Personal::kMaxEntries);
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(saved.words.contains("new" + std::to_string(i))) << i;
  EXPECT_EQ(store.snapshot().words.size(), Personal::kMaxEntries);

  // One word past the limit, all distinct and seen once.
  const fs::path one_more = dir_ / "one-more" / "learned.json";
  Personal fresh = Personal::load(one_more);
  for (uint32_t i = 0; i <= Personal::kMaxEntries; ++i) fresh.learn(std::nullopt, "w" + std::to_string(i), true);
  fresh.flush();
  EXPECT_EQ(file_state(one_more).words.size(), Personal::kMaxEntries);
  EXPECT_TRUE(file_state(one_more).words.contains("w" + std::to_string(Personal::kMaxEntries)));
}

TEST_F(PersonalTest, ClearIsWrittenAndNotUndoneByAnotherStore) {
  const fs::path path = dir_ / "learned.json";
  Personal a = Personal::load(path);
  // b's writer runs when the test says, as a busy writer would; its clock
  // puts its counts well before and after the clear's write.
  const auto clock = std::make_shared<testing::FakeWallClock>(1.0e9);
  Personal b = Personal::load(path, posix_file_store(), testing::by_hand_writer(), clock);
  learn_times(b, "ভাত", 3);
  b.flush();
  b.learn("ভাত", "খাই", true);  // learned before the clear, not yet saved

  a.clear();
  EXPECT_TRUE(a.is_seeded());
  EXPECT_EQ(read(path), "{\n  \"words\": {},\n  \"pairs\": {},\n  \"newWords\": {},\n  \"seeded\": true\n}");

  // b adds only what it learned after the clear, never its old view nor
  // what it had not saved of before.
  clock->set(wall_time_of_unix_seconds(4.0e9));
  b.learn("খাই", "জল", false);
  b.flush();
  const Learned saved = file_state(path);
  EXPECT_EQ(saved.words, (Counts{{"জল", 1}}));
  EXPECT_EQ(saved.pairs, (Counts{{"খাই জল", 1}}));
  EXPECT_EQ(saved.new_words, (Counts{{"জল", 1}}));
  EXPECT_TRUE(saved.seeded);
  EXPECT_EQ(b.snapshot(), saved);

  // An empty file b never saw counts in is no clear: b's counts all stay.
  const fs::path other = dir_ / "other" / "learned.json";
  Personal c = Personal::load(other, posix_file_store(), testing::by_hand_writer(), clock);
  clock->set(wall_time_of_unix_seconds(1.0e9));
  c.learn(std::nullopt, "ভাত", true);
  write(other, R"({"words":{},"pairs":{},"newWords":{},"seeded":true})");
  c.flush();
  EXPECT_EQ(file_state(other).words, (Counts{{"ভাত", 1}}));
}

// A clear whose write failed must not be undone when a later save adds to
// the old file.
TEST_F(PersonalTest, FailedClearStandsAtTheNextSave) {
  const fs::path path = dir_ / "learned.json";
  write(path, R"({"words":{"ভাত":9}})");
  Personal store = Personal::load(path);
  // Temporary siblings are "learned.json.<pid>.<counter>.tmp"; the next
  // few are made folders, so writing them fails.
  const std::string stem = "learned.json." + std::to_string(::getpid()) + ".";
  const uint64_t next = std::stoull(temp_path_for(path).filename().string().substr(stem.size())) + 1;
  std::vector<fs::path> blocks;
  for (uint64_t n = next; n < next + 4; ++n) blocks.push_back(dir_ / (stem + std::to_string(n) + ".tmp"));
  for (const fs::path& p : blocks) fs::create_directories(p);
  store.clear();
  EXPECT_EQ(file_state(path).words, (Counts{{"ভাত", 9}}));
  for (const fs::path& p : blocks) fs::remove(p);

  store.learn(std::nullopt, "জল", true);
  store.flush();
  const Learned saved = file_state(path);
  EXPECT_EQ(saved.words, (Counts{{"জল", 1}}));
  EXPECT_TRUE(saved.seeded);
}

TEST_F(PersonalTest, AFailedSaveKeepsItsCountsForTheNext) {
  const fs::path blocker = dir_ / "user";
  write(blocker, "a file where the folder should be");
  const fs::path path = blocker / "learned.json";
  Personal store = Personal::load(path);
  learn_times(store, "ভাত", 3);
  store.flush();  // this save fails
  EXPECT_EQ(store.word_count("ভাত"), 3u);
  fs::remove(blocker);
  store.learn(std::nullopt, "ভাত", true);
  store.flush();
  EXPECT_EQ(file_state(path).words, (Counts{{"ভাত", 4}}));
}

TEST_F(PersonalTest, DamagedFileIsSetAsideBeforeItIsReplaced) {
  for (const std::string damaged : {R"({"words":{"ভাত":1.5}})", R"({"words":{},"words":{}})", "\xfe"}) {
    SCOPED_TRACE(damaged);
    const fs::path path = dir_ / std::to_string(damaged.size()) / "learned.json";
    write(path, damaged);
    Personal store = Personal::load(path);
    EXPECT_EQ(store.word_count("ভাত"), 0u);
    store.learn(std::nullopt, "ভাত", true);
    store.flush();
    EXPECT_EQ(file_state(path).words, (Counts{{"ভাত", 1}}));
    ASSERT_EQ(set_aside_count(path), 1);
  }
  const fs::path path = dir_ / "cleared" / "learned.json";
  write(path, "[1, 2");
  Personal store = Personal::load(path);
  store.clear();
  EXPECT_TRUE(file_state(path).seeded);
  EXPECT_EQ(set_aside_count(path), 1);
}

TEST_F(PersonalTest, SeedsOnceFromRunsOfWords) {
  const fs::path path = dir_ / "learned.json";
  Personal store = Personal::load(path);
  const auto unknown = [](std::string_view w) { return w == "খাই"; };
  store.seed({{"আমি", "ভাত", "খাই"}, {"ভাত"}}, unknown);
  EXPECT_TRUE(store.is_seeded());
  const Learned saved = file_state(path);
  EXPECT_EQ(saved.words, (Counts{{"আমি", 1}, {"ভাত", 2}, {"খাই", 1}}));
  EXPECT_EQ(saved.pairs, (Counts{{"আমি ভাত", 1}, {"ভাত খাই", 1}}));  // none across runs
  EXPECT_EQ(saved.new_words, (Counts{{"খাই", 1}}));
  EXPECT_TRUE(saved.seeded);

  fs::remove(path);
  store.seed({{"জল"}}, unknown);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(store.word_count("জল"), 0u);

  // After a clear, seeding does nothing; an empty list still seeds.
  Personal cleared = Personal::load(std::nullopt);
  cleared.clear();
  cleared.seed({{"জল"}}, nullptr);
  EXPECT_EQ(cleared.word_count("জল"), 0u);
  Personal empty = Personal::load(dir_ / "empty" / "learned.json");
  empty.seed({}, nullptr);
  EXPECT_TRUE(file_state(dir_ / "empty" / "learned.json").seeded);
}

TEST_F(PersonalTest, LookupsOfTheLearnedState) {
  Personal store = Personal::load(std::nullopt);
  const std::pair<const char*, int> followers[] = {{"ভাত", 3}, {"জল", 3}, {"মাছ", 5}};
  for (const auto& [word, times] : followers) {
    for (int i = 0; i < times; ++i) store.learn("খাই", word, true);
  }
  store.learn("খাইনা", "দই", true);  // shares the letters, not the word
  store.learn(std::nullopt, "নতুন", false);
  store.learn(std::nullopt, "অচেনা", false);
  store.learn(std::nullopt, "অচেনা", false);
  store.flush();  // no file: nothing happens

  using Followers = std::vector<std::pair<std::string, uint32_t>>;
  EXPECT_EQ(store.next_words("খাই", 10), (Followers{{"মাছ", 5}, {"জল", 3}, {"ভাত", 3}}));
  EXPECT_EQ(store.next_words("খাই", 2), (Followers{{"মাছ", 5}, {"জল", 3}}));
  EXPECT_TRUE(store.next_words("খাই", 0).empty());
  EXPECT_EQ(store.new_words(), std::vector<std::string>{"অচেনা"});
  EXPECT_EQ(store.pair_count("খাই", "মাছ"), 5u);
  EXPECT_EQ(store.pair_count("মাছ", "খাই"), 0u);
  EXPECT_EQ(store.word_count("ভাত"), 3u);
  EXPECT_EQ(store.word_count("খাই"), 0u);
}

}  // namespace
}  // namespace kiv::core
