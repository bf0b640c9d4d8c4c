/*
 * Replaces a file in one step on POSIX systems: the content goes to a private temporary sibling,
 * is flushed to disk and then renamed over the target. The first error stops the remaining steps
 * and is the one reported.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

#include "app/src/account/private_file.h"
#include "core/src/base/file_io.h"

namespace kiv::app {

namespace fs = std::filesystem;

namespace {

// Takes the error number as an argument, since later calls may change errno.
core::Error failed(std::string_view what, const fs::path& path, int err) {
  core::Error error = core::file_error(path, err);
  error.detail = std::string(what) + " " + path.string() + ": " + std::strerror(err);
  return error;
}

// Makes the missing folders of the chain, each 0700.
core::Status make_private_folders(const fs::path& folder) {
  std::vector<fs::path> missing;
  std::error_code ec;
  for (fs::path p = folder; !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
    missing.push_back(p);
    if (p == p.parent_path()) break;
  }
  // Deepest folder first in the list, so it is walked backwards: for a missing made/Kiv it holds
  // Kiv, then made, and made must be created first.
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    // EEXIST is fine: another thread or process may have made the folder since the check.
    if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) return failed("could not create", *it, errno);
  }
  return {};
}

}  // namespace

core::Status replace_private_file(const fs::path& path, std::string_view content) {
  if (path.has_parent_path()) {
    if (core::Status made = make_private_folders(path.parent_path()); !made) return made;
  }
  const fs::path temp = core::temp_path_for(path);
  // The mode is set at creation, so the content is never readable by others, even briefly; O_EXCL
  // refuses a name already there.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return failed("could not create", temp, errno);
  int err = 0;
  for (size_t done = 0; done < content.size() && err == 0;) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    // An interrupted write is tried again, and a short one continues from `done`.
    if (n < 0 && errno != EINTR) err = errno;
    if (n > 0) done += static_cast<size_t>(n);
  }
  // Flushed before the rename, so that a crash cannot leave the new name on content that never
  // reached the disk.
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  // Closed after a failure too, but an earlier error is kept.
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(temp.c_str(), path.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(temp.c_str());
    return failed("could not replace", path, err);
  }
  return {};
}

}  // namespace kiv::app
