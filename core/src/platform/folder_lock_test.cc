#include "core/src/platform/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "core/src/testing/scratch_folder.h"

namespace kiv::core {
namespace {

namespace fs = std::filesystem;

// Whether another open of the lock file could take the lock now.
bool free_now(const fs::path& folder) {
  const int fd = ::open((folder / kFolderLockFile).c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  const bool taken = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return taken;
}

using FolderLockTest = testing::ScratchFolder;

TEST_F(FolderLockTest, HeldUntilUnlockedAndMadeWithItsFolder) {
  const fs::path folder = dir_ / "new" / "Kiv";
  std::unique_ptr<FolderLock> lock = system_folder_lock(folder);
  ASSERT_TRUE(lock->lock().ok());
  EXPECT_TRUE(fs::exists(folder / "user-files.lock"));
  EXPECT_FALSE(free_now(folder));
  lock->unlock();
  EXPECT_TRUE(free_now(folder));

  // A second lock of this process over the same folder waits like another
  // process would; dropping a held lock frees it.
  ASSERT_TRUE(lock->lock().ok());
  std::unique_ptr<FolderLock> other = system_folder_lock(folder);
  EXPECT_FALSE(free_now(folder));
  lock.reset();
  ASSERT_TRUE(other->lock().ok());
  other->unlock();
}

TEST_F(FolderLockTest, AFolderThatCannotBeMadeFailsAndHoldsNothing) {
  testing::write(dir_ / "file", "x");
  std::unique_ptr<FolderLock> lock = system_folder_lock(dir_ / "file" / "Kiv");
  EXPECT_FALSE(lock->lock().ok());
  lock->unlock();  // harmless
}

TEST_F(FolderLockTest, HeldForAScopeOrNotAtAll) {
  {
    const HeldFolderLock held(dir_);
    EXPECT_TRUE(held.held());
    EXPECT_FALSE(free_now(dir_));
  }
  EXPECT_TRUE(free_now(dir_));
  testing::write(dir_ / "file", "x");
  const HeldFolderLock none(dir_ / "file" / "Kiv");
  EXPECT_FALSE(none.held());
}

}  // namespace
}  // namespace kiv::core
