#include "app/src/online/named_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "app/src/online/digest.h"
#include "app/src/online/flock_named_locks.h"
#include "app/src/testing/fake_named_locks.h"
#include "core/src/testing/fake_clock.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::app {
namespace {

using testing::FakeNamedLocks;

namespace fs = std::filesystem;

TEST(MutexNameTest, InstallIsMachineWideEverythingElsePerDataFolder) {
  EXPECT_EQ(mutex_name("Install", "C:\\Users\\a\\AppData\\Roaming\\Kiv"),
            "Global\\KivKeyboardInstall-machine");
  EXPECT_EQ(mutex_name("Install", ""), "Global\\KivKeyboardInstall-machine");
  const std::string folder = "C:\\Users\\a\\AppData\\Roaming\\Kiv";
  EXPECT_EQ(mutex_name("install", folder), "Local\\KivKeyboardinstall-" + sha256_hex(folder));
  EXPECT_EQ(mutex_name("Download", folder), "Local\\KivKeyboardDownload-" + sha256_hex(folder));
  EXPECT_EQ(mutex_name("Download", "/home/a/Kiv").size(), std::string("Local\\KivKeyboardDownload-").size() + 64);
  EXPECT_NE(mutex_name("Download", "C:\\Users\\A\\Kiv"), mutex_name("Download", "C:\\Users\\a\\Kiv"));
  EXPECT_NE(mutex_name("Download", "a/Kiv"), mutex_name("Download", "a\\Kiv"));
}

TEST(MutexNameTest, PathTextReplacesWhatIsNotUnicode) {
  EXPECT_EQ(path_text(fs::path("/home/\xe0\xa6\x95/Kiv")), "/home/\xe0\xa6\x95/Kiv");
  EXPECT_EQ(path_text(fs::path("/home/\xff/Kiv")), "/home/\xef\xbf\xbd/Kiv");
}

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
  EXPECT_EQ(clock_.slept(), std::chrono::milliseconds(30000));
}

TEST_F(FlockNamedLocksTest, FoldersDecideTheNamespace) {
  ASSERT_TRUE(locks().acquire("Install", 0).held());
  ASSERT_TRUE(locks().acquire("Download", 0).held());
  EXPECT_TRUE(fs::exists(folders_.global / "KivKeyboardInstall-machine"));
  EXPECT_EQ(fs::status(folders_.local).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_NE(fs::status(folders_.global).permissions() & fs::perms::sticky_bit, fs::perms::none);
  // Data folders that differ in case are different locks.
  LockResult upper = locks("/home/A/Kiv").acquire("Download", 0);
  EXPECT_TRUE(locks("/home/a/Kiv").acquire("Download", 0).held());
}

TEST_F(FlockNamedLocksTest, UnopenableLockSaysSo) {
  FlockNamedLocks named = locks();
  ASSERT_TRUE(named.acquire("Download", 0).held());  // makes the folder
  // Something else sits where the lock file would be.
  const std::string name = mutex_name("BroadcastState", path_text("/home/a/.local/share/Kiv"));
  fs::create_symlink("/etc/passwd", folders_.local / name.substr(name.find('\\') + 1));
  EXPECT_EQ(named.acquire("BroadcastState", 0).message(), kLockOpenFailed);
  // A private folder others can enter is not trusted.
  fs::permissions(folders_.local, fs::perms::others_read | fs::perms::others_exec,
                  fs::perm_options::add);
  EXPECT_EQ(named.acquire("Download", 0).message(), kLockOpenFailed);
}

TEST_F(FlockNamedLocksTest, AnotherProcessHoldsUntilItDies) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    core::testing::FakeMonotonicClock clock;
    FlockNamedLocks named(folders_, "/home/a/.local/share/Kiv", clock);
    LockResult held = named.acquire("Download", 0);
    const char c = held.held() ? 'y' : 'n';
    if (write(ready[1], &c, 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  close(ready[1]);
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);
  EXPECT_EQ(c, 'y');

  FlockNamedLocks named = locks();
  EXPECT_EQ(named.acquire("Download", 0).message(), kLockBusy);
  EXPECT_EQ(clock_.slept().count(), 0);  // one try, no waiting
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_TRUE(named.acquire("Download", 0).held());
}

TEST(FakeNamedLocksTest, LogsAcquiresAndReleases) {
  FakeNamedLocks locks;
  locks.set_busy("InstallRequest");
  locks.set_unopenable("Install");
  {
    LockResult fetch = locks.acquire("BroadcastFetch", 0);
    LockResult state = locks.acquire("BroadcastState", 2000);
    EXPECT_EQ(locks.acquire("BroadcastFetch", 0).message(), kLockBusy);
    EXPECT_EQ(locks.held().size(), 2u);
  }
  EXPECT_EQ(locks.acquire("InstallRequest", 0).message(), kLockBusy);
  EXPECT_EQ(locks.acquire("Install", 0).message(), kLockOpenFailed);
  const std::vector<std::string> expected = {
      "acquire BroadcastFetch 0", "acquire BroadcastState 2000", "busy BroadcastFetch",
      "release BroadcastState",   "release BroadcastFetch",      "busy InstallRequest",
      "unopenable Install"};
  EXPECT_EQ(locks.log(), expected);
  EXPECT_TRUE(locks.held().empty());
}

}  // namespace
}  // namespace kiv::app
