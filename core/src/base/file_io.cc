#include "core/src/base/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "core/src/base/utf.h"

namespace kiv::core {

namespace fs = std::filesystem;

namespace {

std::atomic<uint64_t> g_temp_counter{0};

// "could not <what> <path>: <reason>", coded as file_error codes it.
Error io_error(std::string_view what, const fs::path& path, int err) {
  Error error = file_error(path, err);
  error.detail = std::string(what) + " " + path.string() + ": " + std::strerror(err);
  return error;
}

}  // namespace

Error file_error(const fs::path& path, int err) {
  if (err == ENOENT || err == ENOTDIR) return Error::missing(path.string());
  if (err == EACCES || err == EPERM) return Error::access_denied(path.string());
  return Error::io(path.string() + ": " + std::strerror(err));
}

Result<std::string> read_file_bytes(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return file_error(path, errno);
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return Error::io(path.string() + ": a folder, not a file");
  }
  std::string text;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      return Error::io(path.string() + ": " + std::strerror(err));
    }
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return text;
}

std::string describe_file_error(const Error& error) {
  switch (error.code) {
    case ErrorCode::Missing: return error.detail + ": the file does not exist";
    case ErrorCode::NotUtf8: return error.detail + ": the file is not UTF-8 text";
    case ErrorCode::AccessDenied: return error.detail + ": access is denied";
    default: return error.detail;
  }
}

Result<std::string> read_text_file(const fs::path& path) {
  Result<std::string> bytes = read_file_bytes(path);
  if (bytes.ok() && !is_valid_utf8(*bytes)) return Error::not_utf8(path.string());
  return bytes;
}

fs::path temp_path_for(const fs::path& target) {
  const uint64_t n = g_temp_counter.fetch_add(1);
  std::string name = target.filename().string();
  name += "." + std::to_string(::getpid()) + "." + std::to_string(n) + ".tmp";
  return target.parent_path() / name;
}

Status replace_file(const fs::path& target, std::string_view content, Flush flush) {
  if (target.filename().empty()) return Error::invalid("no file name in " + target.string());
  if (target.has_parent_path()) {
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec) return Error::io("could not create folder " + target.parent_path().string() + ": " + ec.message());
  }
  const fs::path temp = temp_path_for(target);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return io_error("could not create", temp, errno);
  size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      ::unlink(temp.c_str());
      return io_error("could not write", temp, err);
    }
    done += static_cast<size_t>(n);
  }
  // The descriptor is closed whether or not the flush succeeds.
  const int synced = (flush == Flush::kToDisk && ::fsync(fd) != 0) ? errno : 0;
  const int closed = ::close(fd) == 0 ? 0 : errno;
  if (synced != 0 || closed != 0) {
    ::unlink(temp.c_str());
    return io_error("could not write", temp, synced != 0 ? synced : closed);
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return io_error("could not replace", target, err);
  }
  return {};
}

Result<fs::path> set_aside(const fs::path& path, std::chrono::system_clock::time_point now) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  ::localtime_r(&seconds, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  const std::string base = path.filename().string() + ".bad-" + stamp;
  for (int n = 0; n < 1000; ++n) {
    fs::path candidate = path.parent_path() / (n == 0 ? base : base + "-" + std::to_string(n));
    std::error_code ec;
    if (fs::exists(candidate, ec)) continue;
    if (::rename(path.c_str(), candidate.c_str()) != 0) return io_error("could not set aside", path, errno);
    return candidate;
  }
  return Error::io("could not find a free name to set aside " + path.string());
}

}  // namespace kiv::core
