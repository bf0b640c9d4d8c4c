/*
 * Checks the exact text of the mutex names, the conversion of paths to UTF-8, and the fake lock
 * set that stands in for the platform's locks in tests. The fake is judged by its log, which must
 * show tries, failures and releases in the order they happened.
 */
#include "app/src/online/named_lock.h"

#include <gtest/gtest.h>

#include "app/src/online/digest.h"
#include "app/src/testing/fake_named_locks.h"

namespace kiv::app {
namespace {

using testing::FakeNamedLocks;

namespace fs = std::filesystem;

TEST(MutexNameTest, InstallIsMachineWideEverythingElsePerDataFolder) {
  EXPECT_EQ(mutex_name("Install", "C:\\Users\\a\\AppData\\Roaming\\Kiv"),
            "Global\\KivKeyboardInstall-machine");
  EXPECT_EQ(mutex_name("Install", ""), "Global\\KivKeyboardInstall-machine");
  const std::string folder = "C:\\Users\\a\\AppData\\Roaming\\Kiv";
  // Only the exact spelling "Install" is machine-wide; in lower case it is an ordinary scope tied
  // to the folder.
  EXPECT_EQ(mutex_name("install", folder), "Local\\KivKeyboardinstall-" + sha256_hex(folder));
  EXPECT_EQ(mutex_name("Download", folder), "Local\\KivKeyboardDownload-" + sha256_hex(folder));
  // A SHA-256 digest has 32 bytes, hence 64 hex digits, however short the path.
  EXPECT_EQ(mutex_name("Download", "/home/a/Kiv").size(), std::string("Local\\KivKeyboardDownload-").size() + 64);
  EXPECT_NE(mutex_name("Download", "C:\\Users\\A\\Kiv"), mutex_name("Download", "C:\\Users\\a\\Kiv"));
  // Separators are hashed as they stand, so two spellings of one folder give two locks.
  EXPECT_NE(mutex_name("Download", "a/Kiv"), mutex_name("Download", "a\\Kiv"));
}

TEST(MutexNameTest, PathTextReplacesWhatIsNotUnicode) {
  // U+0995 is valid, so its three UTF-8 bytes come through unchanged.
  EXPECT_EQ(path_text(fs::path(u8"/home/\u0995/Kiv")), "/home/\xe0\xa6\x95/Kiv");
  // What is not Unicode: a byte that starts no UTF-8 sequence on Linux, a
  // lone surrogate on Windows.
#ifdef _WIN32
  EXPECT_EQ(path_text(fs::path(std::wstring(L"/home/") + wchar_t{0xD800} + L"/Kiv")),
            "/home/\xef\xbf\xbd/Kiv");
#else
  // The single byte ff grows into the three bytes of U+FFFD.
  EXPECT_EQ(path_text(fs::path("/home/\xff/Kiv")), "/home/\xef\xbf\xbd/Kiv");
#endif
}

TEST(FakeNamedLocksTest, LogsAcquiresAndReleases) {
  FakeNamedLocks locks;
  locks.set_busy("InstallRequest");
  locks.set_unopenable("Install");
  {
    LockResult fetch = locks.acquire("BroadcastFetch", 0);
    LockResult state = locks.acquire("BroadcastState", 2000);
    // Nothing marked this scope busy; the try fails because fetch still holds it.
    EXPECT_EQ(locks.acquire("BroadcastFetch", 0).message(), kLockBusy);
    EXPECT_EQ(locks.held().size(), 2u);
  }
  EXPECT_EQ(locks.acquire("InstallRequest", 0).message(), kLockBusy);
  EXPECT_EQ(locks.acquire("Install", 0).message(), kLockOpenFailed);
  // The state lock is released before the fetch lock because locals are destroyed in reverse
  // order. Failed tries leave no release entry.
  const std::vector<std::string> expected = {
      "acquire BroadcastFetch 0", "acquire BroadcastState 2000", "busy BroadcastFetch",
      "release BroadcastState",   "release BroadcastFetch",      "busy InstallRequest",
      "unopenable Install"};
  EXPECT_EQ(locks.log(), expected);
  EXPECT_TRUE(locks.held().empty());
}

}  // namespace
}  // namespace kiv::app
