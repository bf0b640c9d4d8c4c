#include "core/src/suggest/personal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "core/src/base/file_io.h"
#include "core/src/records/learning.h"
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

TEST_F(PersonalTest, SavesOnTheTwentiethLearn) {
  const fs::path path = dir_ / "user" / "learned.json";
  Personal store = Personal::load(path);
  store.learn(std::nullopt, "আমি", false);
  for (int i = 1; i < 19; ++i) store.learn("আমি", "ভাত", true);
  EXPECT_FALSE(fs::exists(path));
  store.learn("ভাত", "খাই", true);
  ASSERT_TRUE(fs::exists(path));
  const Learned saved = file_state(path);
  EXPECT_EQ(saved.words, (Counts{{"আমি", 1}, {"ভাত", 18}, {"খাই", 1}}));
  EXPECT_EQ(saved.pairs, (Counts{{"আমি ভাত", 18}, {"ভাত খাই", 1}}));
  EXPECT_EQ(saved.new_words, (Counts{{"আমি", 1}}));
  EXPECT_FALSE(saved.seeded);
  EXPECT_EQ(store.snapshot(), saved);
}

TEST_F(PersonalTest, TwoStoresOnOneFileSumTheirCounts) {
  const fs::path path = dir_ / "learned.json";
  write(path, R"({"words":{"ভাত":5},"pairs":{},"newWords":{},"seeded":true})");
  Personal a = Personal::load(path);
  Personal b = Personal::load(path);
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

TEST_F(PersonalTest, PruneKeepsTheHighestCounts) {
  struct Case {
    Counts counts;
    size_t limit;
    Counts kept;
  } cases[] = {
      {{{"a", 3}, {"b", 2}, {"c", 1}}, 3, {{"a", 3}, {"b", 2}, {"c", 1}}},
      {{{"a", 4}, {"b", 3}, {"c", 2}, {"d", 1}}, 3, {{"a", 4}, {"b", 3}, {"c", 2}}},
      // The 3rd and 4th highest are equal: both go.
      {{{"a", 4}, {"b", 3}, {"c", 2}, {"d", 2}}, 3, {{"a", 4}, {"b", 3}}},
      {{{"a", 1}, {"b", 1}, {"c", 1}}, 2, {}},
  };
  for (Case& c : cases) {
    prune_counts(c.counts, c.limit);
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
  EXPECT_TRUE(saved.new_words.empty());  // all share the boundary count
}

TEST_F(PersonalTest, ClearIsWrittenAndNotUndoneByAnotherStore) {
  const fs::path path = dir_ / "learned.json";
  Personal a = Personal::load(path);
  Personal b = Personal::load(path);
  learn_times(b, "ভাত", 3);
  b.flush();
  learn_times(b, "ভাত", 2);  // learned before the clear, not yet saved

  a.clear();
  EXPECT_TRUE(a.is_seeded());
  EXPECT_EQ(read(path), "{\n  \"words\": {},\n  \"pairs\": {},\n  \"newWords\": {},\n  \"seeded\": true\n}");

  // b adds only what it learned since its own save, never its old view.
  b.learn(std::nullopt, "জল", true);
  b.flush();
  const Learned saved = file_state(path);
  EXPECT_EQ(saved.words, (Counts{{"ভাত", 2}, {"জল", 1}}));
  EXPECT_TRUE(saved.seeded);
  EXPECT_EQ(b.word_count("ভাত"), 2u);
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

TEST_F(PersonalTest, FailedSaveWaitsForTheNextFlushPointAndLosesNothing) {
  const fs::path blocker = dir_ / "user";
  write(blocker, "a file where the folder should be");
  const fs::path path = blocker / "learned.json";
  Personal store = Personal::load(path);
  learn_times(store, "ভাত", Personal::kFlushEvery);  // this save fails
  fs::remove(blocker);
  learn_times(store, "ভাত", Personal::kFlushEvery - 1);
  EXPECT_FALSE(fs::exists(path));  // not retried on every word
  store.learn(std::nullopt, "ভাত", true);
  EXPECT_EQ(file_state(path).words, (Counts{{"ভাত", 2 * Personal::kFlushEvery}}));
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
