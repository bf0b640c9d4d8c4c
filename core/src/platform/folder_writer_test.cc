#include "core/src/platform/folder_writer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "core/src/testing/fake_folder_lock.h"

namespace kiv::core {
namespace {

using testing::FakeFolderLock;

class FolderWriterTest : public ::testing::Test {
 protected:
  // A save that logs its name and whether the folder lock was held.
  FolderWriter::Save logging(std::string name) {
    return [this, name] { log_.push_back(name + (lock_->held ? "" : " unlocked")); };
  }

  std::shared_ptr<FakeFolderLock::State> lock_ = std::make_shared<FakeFolderLock::State>();
  std::shared_ptr<FolderWriter> writer_ = testing::by_hand_writer(lock_);
  std::vector<std::string> log_;
};

TEST_F(FolderWriterTest, ChangesMadeBeforeTheWriterRunsAreWrittenOnce) {
  FolderWriter::Slot picks = FolderWriter::add(writer_, logging("picks"));
  FolderWriter::Slot stats = FolderWriter::add(writer_, logging("stats"));
  for (int i = 0; i < 5; ++i) picks.changed();
  stats.changed();
  EXPECT_TRUE(log_.empty());  // changed() never writes

  EXPECT_EQ(writer_->run_waiting(), 2u);
  EXPECT_EQ(log_, (std::vector<std::string>{"picks", "stats"}));
  EXPECT_EQ(lock_->taken, 1);  // one lock for the round
  EXPECT_FALSE(lock_->held);
  EXPECT_EQ(writer_->run_waiting(), 0u);  // nothing new
  EXPECT_EQ(lock_->taken, 1);

  // A change after the round is saved in the next.
  stats.changed();
  writer_->flush();
  EXPECT_EQ(log_.back(), "stats");
  EXPECT_EQ(writer_->rounds(), 2u);
}

TEST_F(FolderWriterTest, ALockThatCannotBeTakenStillLetsTheSavesRun) {
  FolderWriter::Slot picks = FolderWriter::add(writer_, logging("picks"));
  lock_->fail = true;
  picks.changed();
  writer_->run_waiting();
  EXPECT_EQ(log_, std::vector<std::string>{"picks unlocked"});
}

TEST_F(FolderWriterTest, AStoreGoingAwayWritesWhatWaits) {
  {
    FolderWriter::Slot picks = FolderWriter::add(writer_, logging("picks"));
    FolderWriter::Slot quiet = FolderWriter::add(writer_, logging("quiet"));
    picks.changed();
  }
  EXPECT_EQ(log_, std::vector<std::string>{"picks"});
  EXPECT_EQ(writer_->run_waiting(), 0u);
}

TEST_F(FolderWriterTest, ASaveThatThrowsLosesOnlyItsOwnRound) {
  FolderWriter::Slot bad = FolderWriter::add(writer_, [] { throw std::bad_alloc(); });
  FolderWriter::Slot good = FolderWriter::add(writer_, logging("good"));
  bad.changed();
  good.changed();
  writer_->run_waiting();
  EXPECT_EQ(log_, std::vector<std::string>{"good"});
  EXPECT_FALSE(lock_->held);
}

// The writer's own thread: flush() returns once the change is written,
// without the test sleeping or polling.
TEST(FolderWriterThread, FlushWaitsForEveryChangeBeforeIt) {
  auto lock = std::make_shared<FakeFolderLock::State>();
  auto writer =
      std::make_shared<FolderWriter>(std::make_unique<FakeFolderLock>(lock));
  std::atomic<int> saves{0};
  std::atomic<int> value{0};
  std::atomic<int> written{0};
  FolderWriter::Slot slot = FolderWriter::add(writer, [&] {
    written = value.load();
    ++saves;
  });
  for (int i = 1; i <= 100; ++i) {
    value = i;
    slot.changed();
  }
  writer->flush();
  EXPECT_EQ(written, 100);  // the latest state
  EXPECT_GE(saves, 1);
  EXPECT_LE(saves, 100);

  // The last holder going away writes what waits and ends the thread.
  value = 101;
  slot.changed();
  slot = FolderWriter::Slot();
  EXPECT_EQ(written, 101);
  writer.reset();
}

}  // namespace
}  // namespace kiv::core
