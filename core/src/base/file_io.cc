#include "core/src/base/file_io.h"

#include <atomic>
#include <cerrno>
#include <ctime>

#include "core/src/base/os.h"
#include "core/src/base/utf.h"

namespace kiv::core {

namespace fs = std::filesystem;

namespace {

std::atomic<uint64_t> g_temp_counter{0};

// "could not <what> <path>: <reason>", coded as file_error codes it.
Error io_error(std::string_view what, const fs::path& path, int err) {
  Error error = file_error(path, err);
  error.detail = std::string(what) + " " + path_to_utf8(path) + ": " + os::error_text(err);
  return error;
}

// The file that a write to `path` replaces: the end of its chain of
// symbolic links (a link that points nowhere names the file to create), or
// `path` itself. A chain that loops is cut: the link itself is replaced.
fs::path final_target(const fs::path& path) {
  constexpr int kMaxLinks = 40;  // as the kernel's own limit
  fs::path at = path;
  for (int i = 0; i < kMaxLinks; ++i) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(at, ec)) || ec) return at;
    const fs::path next = fs::read_symlink(at, ec);
    if (ec || next.empty()) return at;
    at = next.is_absolute() ? next : at.parent_path() / next;
  }
  return path;
}

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The process id in a temporary sibling's name "<name>.<pid>.<n>.tmp", or
// 0 when the name is not one.
int temp_file_pid(std::string_view name) {
  constexpr std::string_view kTmp = ".tmp";
  if (name.size() <= kTmp.size() || !name.ends_with(kTmp)) return 0;
  name.remove_suffix(kTmp.size());
  const size_t counter_dot = name.rfind('.');
  if (counter_dot == std::string_view::npos || !all_digits(name.substr(counter_dot + 1))) return 0;
  name = name.substr(0, counter_dot);
  const size_t pid_dot = name.rfind('.');
  if (pid_dot == std::string_view::npos || pid_dot == 0) return 0;
  const std::string_view pid = name.substr(pid_dot + 1);
  if (!all_digits(pid) || pid.size() > 9) return 0;
  return std::stoi(std::string(pid));
}

}  // namespace

fs::path path_from_utf8(std::string_view text) {
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

std::string path_to_utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

Error file_error(const fs::path& path, int err) {
  const std::string name = path_to_utf8(path);
  if (err == ENOENT || err == ENOTDIR) return Error::missing(name);
  if (err == EACCES || err == EPERM) return Error::access_denied(name);
  if (err == EISDIR) return Error::io(name + ": it is a folder, not a file");
  if (err == ENODEV) return Error::io(name + ": it is not a regular file");
  if (err == EFBIG) return Error::invalid(name + ": the file is too large");
  return Error::io(name + ": " + os::error_text(err));
}

Result<std::string> read_file_bytes(const fs::path& path, std::uint64_t max_bytes) {
  std::string text;
  const int err = os::read_file(path, text, max_bytes);
  if (err == EFBIG) {
    const std::string limit = max_bytes % (1u << 20) == 0
                                  ? std::to_string(max_bytes >> 20) + " MiB"
                                  : std::to_string(max_bytes) + " bytes";
    return Error::invalid(path_to_utf8(path) + ": the file is larger than " + limit);
  }
  if (err != 0) return file_error(path, err);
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

Result<std::string> read_text_file(const fs::path& path, std::uint64_t max_bytes) {
  Result<std::string> bytes = read_file_bytes(path, max_bytes);
  if (bytes.ok() && !is_valid_utf8(*bytes)) return Error::not_utf8(path_to_utf8(path));
  return bytes;
}

fs::path temp_path_for(const fs::path& target) {
  const uint64_t n = g_temp_counter.fetch_add(1);
  std::string name = path_to_utf8(target.filename());
  name += "." + std::to_string(os::process_id()) + "." + std::to_string(n) + ".tmp";
  return target.parent_path() / path_from_utf8(name);
}

Status replace_file(const fs::path& link, std::string_view content, Flush flush) {
  if (link.filename().empty()) return Error::invalid("no file name in " + path_to_utf8(link));
  const fs::path target = final_target(link);
  // Only a regular file is replaced: a folder, a device or a FIFO in its
  // place (or at the end of its link) is left as it is.
  os::FileInfo info;
  if (os::file_info(target, info) == 0 && !info.regular) {
    if (info.folder) return io_error("could not replace", target, EISDIR);
    return Error::io("could not replace " + path_to_utf8(target) + ": it is not a regular file");
  }
  if (target.has_parent_path()) {
    if (const int err = os::create_folders(target.parent_path()); err != 0) {
      return io_error("could not create folder", target.parent_path(), err);
    }
  }
  const fs::path temp = temp_path_for(target);
  const bool wait = flush == Flush::kToDisk;
  if (const os::WriteFailure failed = os::write_file(temp, content, wait); failed.code != 0) {
    if (!failed.created) return io_error("could not create", temp, failed.code);
    os::remove_file(temp);
    return io_error("could not write", temp, failed.code);
  }
  // A missing target keeps the new file's own (private) mode; a failure to
  // copy the mode leaves the new file private, never wider.
  (void)os::copy_permissions(target, temp);
  if (const int err = os::replace(temp, target, wait); err != 0) {
    os::remove_file(temp);
    return io_error("could not replace", target, err);
  }
  return {};
}

Result<fs::path> set_aside(const fs::path& link, std::chrono::system_clock::time_point now) {
  // Through a link the file itself is moved, beside itself, so that the
  // link then leads to the replacement.
  const fs::path path = final_target(link);
  const std::tm tm =
      os::local_time(std::chrono::system_clock::to_time_t(now)).value_or(std::tm{});
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  const std::string base = path_to_utf8(path.filename()) + ".bad-" + stamp;
  for (int n = 0; n < 1000; ++n) {
    fs::path candidate =
        path.parent_path() / path_from_utf8(n == 0 ? base : base + "-" + std::to_string(n));
    std::error_code ec;
    if (fs::exists(fs::symlink_status(candidate, ec))) continue;
    if (const int err = os::move(path, candidate); err != 0) {
      return io_error("could not set aside", path, err);
    }
    return candidate;
  }
  return Error::io("could not find a free name to set aside " + path_to_utf8(path));
}

int remove_stale_temp_files(const fs::path& folder) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return 0;
  const int own = os::process_id();
  int removed = 0;
  for (const fs::directory_entry& entry : it) {
    const int pid = temp_file_pid(path_to_utf8(entry.path().filename()));
    if (pid == 0 || pid == own) continue;
    if (!entry.is_regular_file(ec) || entry.is_symlink(ec)) continue;
    if (os::process_alive(pid)) continue;
    os::remove_file(entry.path());
    ++removed;
  }
  return removed;
}

}  // namespace kiv::core
