// The named mutexes on the system's (wine's) kernel objects: contention
// between threads and processes, scopes and data folders, and a holder that
// dies. The other process is this test program itself, started with
// KIV_HOLD_LOCK naming a data folder: it takes that folder's "Download"
// lock, says so and waits until it is ended.
#include "app/src/online/win32/mutex_named_locks.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>

#include "core/src/base/os.h"
#include "core/src/platform/process_runner.h"

namespace kiv::app {
namespace {

constexpr char kHoldVariable[] = "KIV_HOLD_LOCK";

// A data folder of this test process alone, so that parallel runs of the
// test never share a lock.
std::string data_folder(const char* name) {
  return "C:\\kiv-lock-test-" + std::to_string(core::os::process_id()) + "\\" + name;
}

TEST(MutexNamedLocksTest, HeldUntilReleasedAndThreadsContend) {
  MutexNamedLocks named(data_folder("a"));
  LockResult first = named.acquire("BroadcastFetch", 0);
  ASSERT_TRUE(first.held()) << first.message();
  std::thread other([&] {
    LockResult second = named.acquire("BroadcastFetch", 0);
    EXPECT_FALSE(second.held());
    EXPECT_EQ(second.message(), kLockBusy);
    EXPECT_TRUE(named.acquire("BroadcastState", 0).held());  // another scope
    // Another data folder is another lock; folders that differ in case too.
    EXPECT_TRUE(MutexNamedLocks(data_folder("b")).acquire("BroadcastFetch", 0).held());
    EXPECT_TRUE(MutexNamedLocks(data_folder("A")).acquire("BroadcastFetch", 0).held());
  });
  other.join();
  first.release();
  std::thread after([&] { EXPECT_TRUE(named.acquire("BroadcastFetch", 0).held()); });
  after.join();
}

TEST(MutexNamedLocksTest, InstallIsOneLockForEveryDataFolder) {
  LockResult held = MutexNamedLocks(data_folder("a")).acquire("Install", 0);
  ASSERT_TRUE(held.held()) << held.message();
  std::thread other([] {
    EXPECT_EQ(MutexNamedLocks(data_folder("b")).acquire("Install", 0).message(), kLockBusy);
  });
  other.join();
}

TEST(MutexNamedLocksTest, AnotherProcessHoldsUntilItEnds) {
  std::array<wchar_t, MAX_PATH> self{};
  ASSERT_GT(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())), 0u);
  const std::string folder = data_folder("held");
  auto started = core::system_process_runner()->start_group(
      {.program = std::filesystem::path(self.data()),
       .args = {"--gtest_filter=MutexNamedLocksChild.HoldsTheLockItIsGiven"},
       .environment = {std::string(kHoldVariable) + "=" + folder}},
      core::GroupInput::kPipe);
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<core::ProcessGroup>>(started));
  auto& child = std::get<std::unique_ptr<core::ProcessGroup>>(started);
  std::string said;
  std::array<char, 256> buffer{};
  while (said.find("[held]") == std::string::npos && said.find("[refused]") == std::string::npos) {
    const core::PipeRead got = child->read_output(buffer);
    if (got.kind != core::PipeRead::Kind::kData) break;
    said.append(buffer.data(), got.size);
  }
  ASSERT_NE(said.find("[held]"), std::string::npos) << said;

  MutexNamedLocks named(folder);
  EXPECT_EQ(named.acquire("Download", 0).message(), kLockBusy);
  // Ended with the lock held: the mutex is abandoned, and counts as free.
  child->end();
  EXPECT_TRUE(named.acquire("Download", 0).held());
}

// The other process of the test above; skipped in an ordinary run.
TEST(MutexNamedLocksChild, HoldsTheLockItIsGiven) {
  const std::optional<std::string> folder = core::os::environment_variable(kHoldVariable);
  if (!folder) GTEST_SKIP() << "started by AnotherProcessHoldsUntilItEnds only";
  LockResult held = MutexNamedLocks(*folder).acquire("Download", 0);
  std::printf("%s\n", held.held() ? "[held]" : "[refused]");
  std::fflush(stdout);
  // Until this process is ended, or its starter goes.
  while (std::getchar() != EOF) {
  }
}

}  // namespace
}  // namespace kiv::app
