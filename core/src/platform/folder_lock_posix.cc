// The folder lock on Linux: flock on the lock file.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "core/src/base/file_io.h"
#include "core/src/base/os.h"
#include "core/src/platform/folder_lock.h"

namespace kiv::core {
namespace {

namespace fs = std::filesystem;

class FlockFolderLock final : public FolderLock {
 public:
  explicit FlockFolderLock(fs::path folder) : folder_(std::move(folder)) {}
  ~FlockFolderLock() override { unlock(); }
  FlockFolderLock(const FlockFolderLock&) = delete;
  FlockFolderLock& operator=(const FlockFolderLock&) = delete;

  Status lock() override {
    unlock();
    (void)os::create_folders(folder_);  // a folder that cannot be made fails the open below
    const fs::path file = folder_ / kFolderLockFile;
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return file_error(file, errno);
    while (::flock(fd, LOCK_EX) != 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      return file_error(file, err);
    }
    fd_ = fd;
    return {};
  }

  // Closing the descriptor gives the lock up.
  void unlock() override {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
  }

 private:
  fs::path folder_;
  int fd_ = -1;
};

}  // namespace

std::unique_ptr<FolderLock> system_folder_lock(fs::path folder) {
  return std::make_unique<FlockFolderLock>(std::move(folder));
}

}  // namespace kiv::core
