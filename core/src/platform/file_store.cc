/*
 * Carries out the store's operations through the shared file helpers, adding the size limit for
 * reads, the conversion of the file time to a stamp and the clock for names of files set aside.
 */
#include "core/src/platform/file_store.h"

#include <limits>

#include "core/src/base/os.h"

namespace kiv::core {

namespace fs = std::filesystem;

Result<std::string> PosixFileStore::read_text(const fs::path& path) const {
  return read_text_file(path, kMaxUserFileBytes);
}

Result<Stamp> PosixFileStore::modified(const fs::path& path) const {
  os::FileInfo info;
  if (const int err = os::file_info(path, info); err != 0) return file_error(path, err);
  // A time outside Stamp's range gives no stamp rather than a wrong one.
  constexpr int64_t kMaxSeconds = std::numeric_limits<int64_t>::max() / 1000000000 - 1;
  const int64_t seconds = info.modified_seconds;
  // The limit is one second short of the largest, 9223372035, so adding the nanoseconds below
  // cannot overflow either.
  if (seconds > kMaxSeconds || seconds < -kMaxSeconds) {
    return Error::io(path_to_utf8(path) + ": a last-write time out of range");
  }
  return Stamp(std::chrono::nanoseconds(seconds * 1000000000 + info.modified_nanoseconds));
}

Status PosixFileStore::replace(const fs::path& path, std::string_view content, Flush flush) const {
  return replace_file(path, content, flush);
}

Result<fs::path> PosixFileStore::set_aside(const fs::path& path) const {
  // Spelled in full because the plain name would find this method instead of the free function.
  return kiv::core::set_aside(path, clock_->now());
}

std::shared_ptr<const FileStore> posix_file_store() { return std::make_shared<PosixFileStore>(); }

}  // namespace kiv::core
