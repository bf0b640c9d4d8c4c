// The few calls that differ between POSIX and Windows, behind one small
// interface: whole-file reads and writes, the replacing rename, file
// stamps, the environment, the local time zone and the process id.
// os_posix.cc implements it on Linux, win32/os_win32.cc on Windows.
//
// File calls take a std::filesystem::path (UTF-16 on Windows, so any name
// works) and return 0 or an errno-style code (ENOENT, EACCES, EISDIR, ...)
// that file_error() turns into an Error; the Windows side maps its error
// codes onto these. Any thread may call them.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kiv::core::os {

// Reads the whole file into `out`, at most `max_bytes` of it. Only a
// regular file is read: EISDIR for a folder, ENODEV for anything else (a
// FIFO, a device, a socket), found without waiting on it; EFBIG for a file
// larger than `max_bytes`. Readers never keep a writer from replacing the
// file.
int read_file(const std::filesystem::path& path, std::string& out, std::uint64_t max_bytes);

// What failed of write_file: creating the file, or writing (and flushing)
// its bytes.
struct WriteFailure {
  int code = 0;
  bool created = false;
};
// Creates or truncates `path` and writes `content` in binary, waiting for
// the disk when `flush`. A new file is its owner's alone (0600 on POSIX; on
// Windows it takes the folder's inherited rights). A failure may leave a
// partial file behind.
WriteFailure write_file(const std::filesystem::path& path, std::string_view content, bool flush);

// Moves `from` over `to` in one step, replacing it (rename(2); MoveFileEx
// with MOVEFILE_REPLACE_EXISTING, and MOVEFILE_WRITE_THROUGH when `flush`).
int replace(const std::filesystem::path& from, const std::filesystem::path& to, bool flush);
// Moves `from` to `to`, which must not exist.
int move(const std::filesystem::path& from, const std::filesystem::path& to);
// Removes a file; failures are ignored.
void remove_file(const std::filesystem::path& path);
// Gives `to` the permission bits (POSIX) or the hidden and system
// attributes (Windows) of `from`, so that a file written anew keeps what
// the user set on the one it replaces. ENOENT when `from` is missing.
int copy_permissions(const std::filesystem::path& from, const std::filesystem::path& to);
// Creates `path` and its missing parents, each new one open to its owner
// alone (0700 on POSIX; on Windows the folder's inherited rights). 0 when
// the folder exists afterwards.
int create_folders(const std::filesystem::path& path);

struct FileInfo {
  bool folder = false;
  bool regular = false;  // neither a folder nor a device, FIFO or socket
  // The last-write time since 1970 in seconds and nanoseconds (0 to
  // 999999999), as fine as the file system keeps it.
  std::int64_t modified_seconds = 0;
  std::int32_t modified_nanoseconds = 0;
};
int file_info(const std::filesystem::path& path, FileInfo& out);
// Sets the last-write time (Windows keeps it to 100 ns). For tests.
int set_modified(const std::filesystem::path& path, std::int64_t seconds, std::int32_t nanoseconds);

// The text of an errno-style code.
std::string error_text(int code);

// An environment variable as UTF-8 (read in UTF-16 on Windows); nullopt
// when unset.
std::optional<std::string> environment_variable(std::string_view name);
// Sets or, with nullopt, removes a variable of this process. For tests.
void set_environment_variable(std::string_view name, const std::optional<std::string>& value);

// The broken-down local time of `t` in the process's time zone (TZ).
std::optional<std::tm> local_time(std::time_t t);
// Reads TZ again after it changed.
void reset_time_zone();

int process_id();
// Whether a process with this id runs now (for a dead process's temporary
// files). True when that cannot be told.
bool process_alive(int pid);

}  // namespace kiv::core::os
