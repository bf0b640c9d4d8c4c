/*
 * Drives Memory through its public calls and compares the picks it holds with the JSON left in its
 * file. A pick only marks the file for saving, so a test waits with flush, clear or the Memory's
 * destruction before it reads the file. Direct writes to the path, or a second Memory on it, play
 * the part of another process. Damaged, blocked and unreadable files check which picks survive a
 * save that cannot go the normal way.
 */
#include "core/src/suggest/memory.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/src/base/json_fields.h"
#include "core/src/testing/fake_file_store.h"
#include "core/src/testing/fake_folder_lock.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::core {
namespace {

using testing::FakeFileStore;

namespace fs = std::filesystem;
using MemoryTest = testing::ScratchFolder;
using testing::read;
using testing::set_aside_count;
using testing::write;

// Parses the file instead of comparing its text, because an unordered_map writes its keys in no
// fixed order. A file that does not parse fails the test but still yields an empty map, so the
// remaining checks run.
Memory::Map file_picks(const fs::path& path) {
  auto map = json::read_text<Memory::Map>(testing::read(path));
  EXPECT_TRUE(map.ok()) << testing::read(path);
  return map.ok() ? *map : Memory::Map{};
}

TEST_F(MemoryTest, WithoutPathPicksLiveInMemory) {
  Memory memory = Memory::load(std::nullopt);
  memory.remember("ami", "আমি");
  memory.remember("tumi", "তুমি");
  EXPECT_EQ(memory.count(), 2u);
  EXPECT_EQ(memory.get("ami"), "আমি");
  memory.clear();
  EXPECT_EQ(memory.count(), 0u);
}

TEST_F(MemoryTest, PicksAreSavedCompactAndReadBack) {
  // Neither parent folder exists yet, so the first save has to create both.
  const fs::path path = dir_ / "not" / "yet" / "selections.json";
  {
    Memory memory = Memory::load(path);
    memory.remember("ami", "আমি");
    memory.flush();
    EXPECT_EQ(read(path), R"({"ami":"আমি"})");
    memory.remember("ami", "আমী");  // replaces, does not add
    memory.remember("Ami", "এমি");  // case is kept: another key
    memory.remember("q\"", "");
    EXPECT_EQ(memory.count(), 3u);
  }
  // The last three picks were never flushed: the first Memory wrote them as it went out of scope,
  // which is why this load finds them.
  Memory again = Memory::load(path);
  EXPECT_EQ(again.count(), 3u);
  EXPECT_EQ(again.get("ami"), "আমী");
  EXPECT_EQ(again.get("Ami"), "এমি");
  // The quote in the key has to survive escaping and parsing, and an empty value is a stored pick,
  // distinct from none.
  EXPECT_EQ(again.get("q\""), "");
  EXPECT_EQ(again.get("AMI"), std::nullopt);
}

TEST_F(MemoryTest, DamagedFileLoadsEmptyAndIsSetAsideBeforeTheNextPick) {
  for (const std::string damaged : {R"(["ami"])", R"({"ami":1})", R"({"ami":"আমি"} x)", "\xff"}) {
    SCOPED_TRACE(damaged);
    // The texts are 7, 9, 21 and 1 bytes long, so each gets its own folder and its set-aside count
    // starts at zero.
    const fs::path path = dir_ / std::to_string(damaged.size()) / "selections.json";
    write(path, damaged);
    Memory memory = Memory::load(path);
    EXPECT_EQ(memory.count(), 0u);
    memory.remember("tumi", "তুমি");
    memory.flush();
    EXPECT_EQ(read(path), R"({"tumi":"তুমি"})");
    ASSERT_EQ(set_aside_count(path), 1);
  }
}

TEST_F(MemoryTest, ClearWritesAnEmptyObject) {
  const fs::path path = dir_ / "selections.json";
  Memory memory = Memory::load(path);
  memory.remember("ami", "আমি");
  memory.clear();
  EXPECT_EQ(read(path), "{}");
  EXPECT_EQ(memory.count(), 0u);
  EXPECT_EQ(memory.get("ami"), std::nullopt);
}

// The companion program clears the picks by writing "{}" itself; a running
// engine must not write its old picks back at its next pick.
TEST_F(MemoryTest, ClearByAnotherWriterIsNotUndone) {
  const fs::path path = dir_ / "selections.json";
  write(path, R"({"ami":"আমি","tumi":"তুমি"})");
  Memory memory = Memory::load(path);
  EXPECT_EQ(memory.count(), 2u);
  // The text now differs from what the Memory loaded, so its next save starts from the empty
  // object and adds only "bhat".
  write(path, "{}");
  memory.remember("bhat", "ভাত");
  memory.flush();
  EXPECT_EQ(file_picks(path), (Memory::Map{{"bhat", "ভাত"}}));
  EXPECT_EQ(memory.get("ami"), std::nullopt);
  EXPECT_EQ(memory.count(), 1u);

  // Deleting the file counts as a clear too.
  fs::remove(path);
  // "bhat" was already saved and no longer counts as a new pick, so it goes with the deleted file.
  memory.remember("jol", "জল");
  memory.flush();
  EXPECT_EQ(file_picks(path), (Memory::Map{{"jol", "জল"}}));
}

TEST_F(MemoryTest, TwoEnginesOnOneFolder) {
  const fs::path path = dir_ / "selections.json";
  Memory a = Memory::load(path);
  Memory b = Memory::load(path);
  a.remember("ami", "আমি");
  a.flush();
  // b loaded before the file existed; its save finds a's text there and merges instead of
  // overwriting it.
  b.remember("tumi", "তুমি");
  b.flush();
  EXPECT_EQ(file_picks(path), (Memory::Map{{"ami", "আমি"}, {"tumi", "তুমি"}}));
  a.remember("ami", "আমী");
  a.flush();
  EXPECT_EQ(file_picks(path), (Memory::Map{{"ami", "আমী"}, {"tumi", "তুমি"}}));

  a.clear();
  EXPECT_EQ(read(path), "{}");
  b.remember("bhat", "ভাত");
  b.flush();
  EXPECT_EQ(file_picks(path), (Memory::Map{{"bhat", "ভাত"}}));
  EXPECT_EQ(b.get("tumi"), std::nullopt);
  // After its own clear, a writes only what it picked since.
  a.remember("jol", "জল");
  // The clear's whole replace ended when "{}" was written, so this save merges again and keeps b's
  // "bhat".
  a.flush();
  EXPECT_EQ(file_picks(path), (Memory::Map{{"bhat", "ভাত"}, {"jol", "জল"}}));
}

TEST_F(MemoryTest, FailedSaveIsRetriedWithEveryPick) {
  const fs::path blocker = dir_ / "user";
  // A regular file in the folder's place makes the save fail.
  write(blocker, "a file where the folder should be");
  const fs::path path = blocker / "selections.json";
  Memory memory = Memory::load(path);
  memory.remember("ami", "আমি");
  memory.flush();  // this save fails
  EXPECT_EQ(memory.get("ami"), "আমি");
  fs::remove(blocker);
  memory.remember("tumi", "তুমি");
  memory.flush();
  EXPECT_EQ(file_picks(path), (Memory::Map{{"ami", "আমি"}, {"tumi", "তুমি"}}));
}

TEST(MemoryFiles, AnUnreadableFileIsLeftAloneAndThePicksWait) {
  auto files = std::make_shared<FakeFileStore>();
  const fs::path path = "/u/Kiv/selections.json";
  files->put(path, R"({"tumi":"তুমি"})");
  Memory memory = Memory::load(path, files, testing::by_hand_writer());
  // Set after the load, so the Memory already knows "tumi" and only the save meets the error.
  files->fail(path, ErrorCode::AccessDenied);
  memory.remember("ami", "আমি");
  memory.flush();
  EXPECT_EQ(files->text(path), R"({"tumi":"তুমি"})");
  EXPECT_EQ(files->set_aside_count(), 0u);
  files->recover(path);
  memory.remember("se", "সে");
  memory.flush();
  EXPECT_EQ(json::read_text<Memory::Map>(files->text(path).value_or("")).value_or({}),
            (Memory::Map{{"tumi", "তুমি"}, {"ami", "আমি"}, {"se", "সে"}}));
}

TEST_F(MemoryTest, PicksFromManyThreadsAllReachTheFile) {
  const fs::path path = dir_ / "selections.json";
  Memory memory = Memory::load(path);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&memory, t] {
      // The keys run from "0-0" to "3-24", 4 * 25 = 100 distinct ones, so one lost pick would show
      // in the counts.
      for (int i = 0; i < 25; ++i) memory.remember(std::to_string(t) + "-" + std::to_string(i), "x");
    });
  }
  for (std::thread& t : threads) t.join();
  memory.flush();
  EXPECT_EQ(memory.count(), 100u);
  EXPECT_EQ(file_picks(path).size(), 100u);
}

}  // namespace
}  // namespace kiv::core
