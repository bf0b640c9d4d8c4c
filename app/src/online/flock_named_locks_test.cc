/*
 * Runs the flock locks on real files in a scratch folder, with a fake clock whose sleeps only move
 * its own time, so a wait of 30 s ends at once. The cases cover contention between threads and
 * between processes, the timed wait, the folder each scope lands in and what makes a lock
 * unopenable. Lock objects come from the fixture and share its folders and clock, so two of them
 * contend when scope and data folder agree.
 */
#include "app/src/online/flock_named_locks.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "core/src/testing/fake_clock.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::app {
namespace {

namespace fs = std::filesystem;

class FlockNamedLocksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = core::testing::scratch_folder();
    folders_ = LockFolders{dir_ / "local", dir_ / "global"};
  }
  FlockNamedLocks locks(const fs::path& data = "/home/a/.local/share/Kiv") {
    return FlockNamedLocks(folders_, data, clock_);
  }

  fs::path dir_;
  LockFolders folders_;
  core::testing::FakeMonotonicClock clock_;
};

TEST_F(FlockNamedLocksTest, HeldUntilReleasedAndThreadsContend) {
  FlockNamedLocks named = locks();
  LockResult first = named.acquire("BroadcastFetch", 0);
  ASSERT_TRUE(first.held()) << first.message();
  std::thread other([&] {
    LockResult second = named.acquire("BroadcastFetch", 0);
    EXPECT_FALSE(second.held());
    EXPECT_EQ(second.message(), kLockBusy);
    EXPECT_TRUE(named.acquire("BroadcastState", 0).held());  // another scope
  });
  // Joined before the release, so the other thread's tries surely run while the first lock is
  // held.
  other.join();
  first.release();
  EXPECT_TRUE(named.acquire("BroadcastFetch", 0).held());
}

TEST_F(FlockNamedLocksTest, TimedWaitPollsUntilItsEnd) {
  FlockNamedLocks named = locks();
  LockResult held = named.acquire("Download", 0);
  ASSERT_TRUE(held.held());
  LockResult waited = named.acquire("Download", 30000);
  EXPECT_EQ(waited.message(), kLockBusy);
  // The sleeps of 10 ms add up to exactly the wait, with no step past the deadline.
  EXPECT_EQ(clock_.slept(), std::chrono::milliseconds(30000));
}

TEST_F(FlockNamedLocksTest, FoldersDecideTheNamespace) {
  // Each result is a temporary and is released at the end of its statement; the folders and files
  // stay for the checks below.
  ASSERT_TRUE(locks().acquire("Install", 0).held());
  ASSERT_TRUE(locks().acquire("Download", 0).held());
  EXPECT_TRUE(fs::exists(folders_.global / "KivKeyboardInstall-machine"));
  EXPECT_EQ(fs::status(folders_.local).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_NE(fs::status(folders_.global).permissions() & fs::perms::sticky_bit, fs::perms::none);
  // Data folders that differ in case are different locks.
  LockResult upper = locks("/home/A/Kiv").acquire("Download", 0);
  // The upper-case lock is still held here, so success means that the two paths give different
  // file names.
  EXPECT_TRUE(locks("/home/a/Kiv").acquire("Download", 0).held());
}

TEST_F(FlockNamedLocksTest, UnopenableLockSaysSo) {
  FlockNamedLocks named = locks();
  ASSERT_TRUE(named.acquire("Download", 0).held());  // makes the folder
  // Something else sits where the lock file would be.
  const std::string name = mutex_name("BroadcastState", path_text("/home/a/.local/share/Kiv"));
  // The link's target exists, so the failure comes from O_NOFOLLOW and not from the target. The
  // name is cut after the backslash just as acquire cuts it.
  fs::create_symlink("/etc/passwd", folders_.local / name.substr(name.find('\\') + 1));
  EXPECT_EQ(named.acquire("BroadcastState", 0).message(), kLockOpenFailed);
  // A private folder others can enter is not trusted.
  fs::permissions(folders_.local, fs::perms::others_read | fs::perms::others_exec,
                  fs::perm_options::add);
  // The folder is now 0705. Each acquire checks it again, so the scope that worked at the start of
  // the test fails.
  EXPECT_EQ(named.acquire("Download", 0).message(), kLockOpenFailed);
}

TEST_F(FlockNamedLocksTest, AnotherProcessHoldsUntilItDies) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  // The fork comes before the lock is taken: a descriptor inherited by the parent would keep the
  // flock alive after the child's death.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    core::testing::FakeMonotonicClock clock;
    FlockNamedLocks named(folders_, "/home/a/.local/share/Kiv", clock);
    LockResult held = named.acquire("Download", 0);
    // The byte tells the parent that the try is over and how it went, so the parent needs no sleep
    // to wait for it.
    const char c = held.held() ? 'y' : 'n';
    if (write(ready[1], &c, 1) != 1) _exit(1);
    // Keeps the lock held until the parent's SIGKILL, which runs no destructor; the kernel alone
    // must free it.
    pause();
    _exit(0);
  }
  // With the parent's write end closed, a child that dies before writing makes read return 0
  // instead of blocking for good.
  close(ready[1]);
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);
  EXPECT_EQ(c, 'y');

  FlockNamedLocks named = locks();
  EXPECT_EQ(named.acquire("Download", 0).message(), kLockBusy);
  EXPECT_EQ(clock_.slept().count(), 0);  // one try, no waiting
  kill(child, SIGKILL);
  // Once the child is reaped its descriptors are closed, so the next single try cannot come too
  // early.
  waitpid(child, nullptr, 0);
  EXPECT_TRUE(named.acquire("Download", 0).held());
}

}  // namespace
}  // namespace kiv::app
