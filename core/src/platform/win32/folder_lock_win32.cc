// The folder lock on Windows: an exclusive LockFileEx on the first byte of
// the lock file, opened for every lock and closed when it is given up.
// Windows drops the lock of a process that ends, as Linux drops a flock.
#include <windows.h>

#include <string>

#include "core/src/base/os.h"
#include "core/src/platform/folder_lock.h"

namespace kiv::core {
namespace {

namespace fs = std::filesystem;

Error lock_error(const fs::path& file, DWORD code) {
  const std::string what = file.string() + ": the lock could not be taken (os error " +
                           std::to_string(code) + ")";
  if (code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION) {
    return Error::access_denied(what);
  }
  if (code == ERROR_PATH_NOT_FOUND || code == ERROR_FILE_NOT_FOUND) return Error::missing(what);
  return Error::io(what);
}

class Win32FolderLock final : public FolderLock {
 public:
  explicit Win32FolderLock(fs::path folder) : folder_(std::move(folder)) {}
  ~Win32FolderLock() override { unlock(); }
  Win32FolderLock(const Win32FolderLock&) = delete;
  Win32FolderLock& operator=(const Win32FolderLock&) = delete;

  Status lock() override {
    unlock();
    (void)os::create_folders(folder_);  // a folder that cannot be made fails the open below
    const fs::path file = folder_ / kFolderLockFile;
    // Every sharing mode, so that other processes can open it to wait.
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return lock_error(file, GetLastError());
    // Without LOCKFILE_FAIL_IMMEDIATELY the call waits until the lock is
    // free; the handle is synchronous, so it returns only then.
    OVERLAPPED at{};
    if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at)) {
      const DWORD code = GetLastError();
      CloseHandle(handle);
      return lock_error(file, code);
    }
    handle_ = handle;
    return {};
  }

  void unlock() override {
    if (handle_ == INVALID_HANDLE_VALUE) return;
    OVERLAPPED at{};
    UnlockFileEx(handle_, 0, 1, 0, &at);
    CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  fs::path folder_;
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace

std::unique_ptr<FolderLock> system_folder_lock(fs::path folder) {
  return std::make_unique<Win32FolderLock>(std::move(folder));
}

}  // namespace kiv::core
