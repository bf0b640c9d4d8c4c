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

}  // namespace

fs::path path_from_utf8(std::string_view text) {
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

std::string path_to_utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

Error file_error(const fs::path& path, int err) {
  if (err == ENOENT || err == ENOTDIR) return Error::missing(path_to_utf8(path));
  if (err == EACCES || err == EPERM) return Error::access_denied(path_to_utf8(path));
  return Error::io(path_to_utf8(path) + ": " + os::error_text(err));
}

Result<std::string> read_file_bytes(const fs::path& path) {
  std::string text;
  const int err = os::read_file(path, text);
  if (err == EISDIR) return Error::io(path_to_utf8(path) + ": a folder, not a file");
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

Result<std::string> read_text_file(const fs::path& path) {
  Result<std::string> bytes = read_file_bytes(path);
  if (bytes.ok() && !is_valid_utf8(*bytes)) return Error::not_utf8(path_to_utf8(path));
  return bytes;
}

fs::path temp_path_for(const fs::path& target) {
  const uint64_t n = g_temp_counter.fetch_add(1);
  std::string name = path_to_utf8(target.filename());
  name += "." + std::to_string(os::process_id()) + "." + std::to_string(n) + ".tmp";
  return target.parent_path() / path_from_utf8(name);
}

Status replace_file(const fs::path& target, std::string_view content, Flush flush) {
  if (target.filename().empty()) return Error::invalid("no file name in " + path_to_utf8(target));
  if (target.has_parent_path()) {
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec) {
      return Error::io("could not create folder " + path_to_utf8(target.parent_path()) + ": " +
                       ec.message());
    }
  }
  const fs::path temp = temp_path_for(target);
  const bool wait = flush == Flush::kToDisk;
  if (const os::WriteFailure failed = os::write_file(temp, content, wait); failed.code != 0) {
    if (!failed.created) return io_error("could not create", temp, failed.code);
    os::remove_file(temp);
    return io_error("could not write", temp, failed.code);
  }
  if (const int err = os::replace(temp, target, wait); err != 0) {
    os::remove_file(temp);
    return io_error("could not replace", target, err);
  }
  return {};
}

Result<fs::path> set_aside(const fs::path& path, std::chrono::system_clock::time_point now) {
  const std::tm tm =
      os::local_time(std::chrono::system_clock::to_time_t(now)).value_or(std::tm{});
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  const std::string base = path_to_utf8(path.filename()) + ".bad-" + stamp;
  for (int n = 0; n < 1000; ++n) {
    fs::path candidate =
        path.parent_path() / path_from_utf8(n == 0 ? base : base + "-" + std::to_string(n));
    std::error_code ec;
    if (fs::exists(candidate, ec)) continue;
    if (const int err = os::move(path, candidate); err != 0) {
      return io_error("could not set aside", path, err);
    }
    return candidate;
  }
  return Error::io("could not find a free name to set aside " + path_to_utf8(path));
}

}  // namespace kiv::core
