#include "core/src/platform/file_store.h"

#include <sys/stat.h>

#include <cerrno>
#include <limits>

namespace kiv::core {

namespace fs = std::filesystem;

FileText PosixFileStore::read_text(const fs::path& path) const { return read_text_file(path); }

FileStamp PosixFileStore::modified(const fs::path& path) const {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    const int err = errno;
    if (err == ENOENT || err == ENOTDIR) return {ReadError::Missing, {}};
    if (err == EACCES || err == EPERM) return {ReadError::AccessDenied, {}};
    return {ReadError::Other, {}};
  }
  // A time outside Stamp's range gives no stamp rather than a wrong one.
  constexpr int64_t kMaxSeconds = std::numeric_limits<int64_t>::max() / 1000000000 - 1;
  const int64_t seconds = st.st_mtim.tv_sec;
  if (seconds > kMaxSeconds || seconds < -kMaxSeconds) return {ReadError::Other, {}};
  return {ReadError::None,
          Stamp(std::chrono::nanoseconds(seconds * 1000000000 + st.st_mtim.tv_nsec))};
}

}  // namespace kiv::core
