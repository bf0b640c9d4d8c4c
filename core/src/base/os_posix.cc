/*
 * Carries out the os.h calls through POSIX system calls. Calls that report a code return 0 or the
 * errno of the step that failed, saved before any clean-up call could overwrite it. Descriptors
 * are opened with O_CLOEXEC, so a program started meanwhile does not inherit them, and each is
 * closed before its function returns.
 */
#include "core/src/base/os.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace kiv::core::os {

namespace fs = std::filesystem;

int read_file(const fs::path& path, std::string& out, std::uint64_t max_bytes) {
  // O_NONBLOCK: a FIFO in the file's place opens at once (and is refused
  // below) instead of waiting for a writer that never comes.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return errno;
  struct stat st {};
  // Checks the open descriptor and not the path, so the file examined is the one read even if the
  // path is replaced meanwhile. The first failure is kept, and a folder is tested first because it
  // is not a regular file either.
  int err = ::fstat(fd, &st) == 0 ? 0 : errno;
  if (err == 0 && S_ISDIR(st.st_mode)) err = EISDIR;
  if (err == 0 && !S_ISREG(st.st_mode)) err = ENODEV;
  if (err == 0 && static_cast<std::uint64_t>(st.st_size) > max_bytes) err = EFBIG;
  if (err != 0) {
    ::close(fd);
    return err;
  }
  // Up to here a failure leaves `out` untouched; a later one leaves the bytes read so far.
  out.clear();
  out.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      // A signal interrupted the read before any data arrived, so it is tried again.
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    if (n == 0) break;
    // The file may grow while it is read.
    if (out.size() + static_cast<size_t>(n) > max_bytes) {
      err = EFBIG;
      break;
    }
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return err;
}

WriteFailure write_file(const fs::path& path, std::string_view content, bool flush) {
  // The mode counts only when the file is created; an existing file is emptied and keeps its
  // permissions.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return {errno, false};
  size_t done = 0;
  // write() may take only part of the bytes, so each round goes on from `done`. Empty content
  // skips the loop and leaves an empty file.
  while (done < content.size()) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      return {err, true};
    }
    done += static_cast<size_t>(n);
  }
  // The descriptor is closed whether or not the flush succeeds.
  const int synced = (flush && ::fsync(fd) != 0) ? errno : 0;
  const int closed = ::close(fd) == 0 ? 0 : errno;
  // A flush error takes precedence over one from close().
  return {synced != 0 ? synced : closed, true};
}

int replace(const fs::path& from, const fs::path& to, bool /*flush*/) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int move(const fs::path& from, const fs::path& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

void remove_file(const fs::path& path) { ::unlink(path.c_str()); }

int copy_permissions(const fs::path& from, const fs::path& to) {
  struct stat st {};
  if (::stat(from.c_str(), &st) != 0) return errno;
  // The mask drops the file type from st_mode: 0100644 becomes 0644.
  return ::chmod(to.c_str(), st.st_mode & 07777) == 0 ? 0 : errno;
}

int create_folders(const fs::path& path) {
  if (path.empty()) return 0;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
  // The parent of "/" is "/" itself, so the comparison keeps the recursion from running forever.
  // Parents come first: "a/b/c" makes "a", then "a/b", then the whole path.
  if (path.has_parent_path() && path.parent_path() != path) {
    if (const int err = create_folders(path.parent_path()); err != 0) return err;
  }
  // Another process may make it meanwhile.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  return 0;
}

int file_info(const fs::path& path, FileInfo& out) {
  struct stat st {};
  // stat() follows symbolic links, so a link reports its target's kind and time.
  if (::stat(path.c_str(), &st) != 0) return errno;
  out.folder = S_ISDIR(st.st_mode);
  out.regular = S_ISREG(st.st_mode);
  out.modified_seconds = st.st_mtim.tv_sec;
  out.modified_nanoseconds = static_cast<std::int32_t>(st.st_mtim.tv_nsec);
  return 0;
}

int set_modified(const fs::path& path, std::int64_t seconds, std::int32_t nanoseconds) {
  // The first entry is the access time, which UTIME_OMIT leaves alone.
  const struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds), nanoseconds}};
  return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0 ? 0 : errno;
}

std::string error_text(int code) { return std::strerror(code); }

std::optional<std::string> environment_variable(std::string_view name) {
  // getenv() needs a terminating NUL, which a string_view does not promise. A variable set to
  // nothing gives an empty string, not nullopt.
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

void set_environment_variable(std::string_view name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(std::string(name).c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(std::string(name).c_str());
  }
}

std::optional<std::tm> local_time(std::time_t t) {
  std::tm tm{};
  if (::localtime_r(&t, &tm) == nullptr) return std::nullopt;
  return tm;
}

void reset_time_zone() { ::tzset(); }

int process_id() { return static_cast<int>(::getpid()); }

bool process_alive(int pid) {
  // kill() takes 0 and negative ids as process groups, so they would not answer for one process.
  if (pid <= 0) return true;
  // Signal 0 sends nothing and only checks. EPERM means that the process exists but belongs to
  // someone else.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

}  // namespace kiv::core::os
