// The Windows side of os.h: wide-character file calls on the path's own
// UTF-16 text, binary throughout (no line-end rewriting, no stop at 0x1A).
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "core/src/base/os.h"
#include "core/src/base/utf.h"
#include "core/src/base/win32/wide.h"

namespace kiv::core::os {

namespace fs = std::filesystem;

namespace {

// Windows error codes onto the errno codes that file_error() knows; a
// sharing violation is access denied, as the engine's error codes have it.
int errno_from(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_PRIVILEGE_NOT_HELD:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    default:
      return EIO;
  }
}

int last_errno() { return errno_from(GetLastError()); }

// Windows file times count 100 ns from 1601; Unix times seconds from 1970.
constexpr std::int64_t kTicksFrom1601To1970 = 116444736000000000;

}  // namespace

int read_file(const fs::path& path, std::string& out, std::uint64_t max_bytes) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return last_errno();
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EISDIR;
  // Sharing delete too: a reader must never keep replace() from moving a
  // new version over the file.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return last_errno();
  int err = 0;
  LARGE_INTEGER size{};
  if (GetFileType(file) != FILE_TYPE_DISK) {
    err = ENODEV;  // a pipe or a device: it might never end
  } else if (!GetFileSizeEx(file, &size)) {
    err = last_errno();
  } else if (static_cast<std::uint64_t>(size.QuadPart) > max_bytes) {
    err = EFBIG;
  }
  if (err != 0) {
    CloseHandle(file);
    return err;
  }
  out.clear();
  out.reserve(static_cast<size_t>(size.QuadPart));
  std::vector<char> buf(65536);
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(file, buf.data(), static_cast<DWORD>(buf.size()), &n, nullptr)) {
      err = last_errno();
      break;
    }
    if (n == 0) break;
    // The file may grow while it is read.
    if (out.size() + n > max_bytes) {
      err = EFBIG;
      break;
    }
    out.append(buf.data(), n);
  }
  CloseHandle(file);
  return err;
}

WriteFailure write_file(const fs::path& path, std::string_view content, bool flush) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                            nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {last_errno(), false};
  size_t done = 0;
  while (done < content.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(content.size() - done, 1u << 30));
    DWORD n = 0;
    if (!WriteFile(file, content.data() + done, chunk, &n, nullptr)) {
      const int err = last_errno();
      CloseHandle(file);
      return {err, true};
    }
    done += n;
  }
  const int flushed = (flush && !FlushFileBuffers(file)) ? last_errno() : 0;
  const int closed = CloseHandle(file) ? 0 : last_errno();
  return {flushed != 0 ? flushed : closed, true};
}

int replace(const fs::path& from, const fs::path& to, bool flush) {
  // C rename() fails on Windows when the target exists.
  const DWORD flags = MOVEFILE_REPLACE_EXISTING | (flush ? MOVEFILE_WRITE_THROUGH : 0);
  // A file that is open, even shared for deleting, cannot be replaced in
  // that moment: a reader holds it only for its read, so the move is tried
  // again a millisecond apart for up to a second before it fails. A count
  // of tries is not enough: readers in a loop (under wine, where each open
  // is slow) can hold the file through fifty of them.
  const ULONGLONG give_up = GetTickCount64() + 1000;
  for (;;) {
    if (MoveFileExW(from.c_str(), to.c_str(), flags)) return 0;
    const DWORD error = GetLastError();
    if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || GetTickCount64() >= give_up) {
      return last_errno();
    }
    Sleep(1);
  }
}

int move(const fs::path& from, const fs::path& to) {
  return MoveFileExW(from.c_str(), to.c_str(), 0) ? 0 : last_errno();
}

void remove_file(const fs::path& path) { DeleteFileW(path.c_str()); }

int copy_permissions(const fs::path& from, const fs::path& to) {
  const DWORD attributes = GetFileAttributesW(from.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return last_errno();
  // Read-only is left out: the replacing move would then fail.
  const DWORD kept = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                   FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
  if (kept == 0) return 0;
  return SetFileAttributesW(to.c_str(), kept) ? 0 : last_errno();
}

int create_folders(const fs::path& path) {
  if (path.empty()) return 0;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? 0 : ENOTDIR;
  }
  if (path.has_parent_path() && path.parent_path() != path) {
    if (const int err = create_folders(path.parent_path()); err != 0) return err;
  }
  if (!CreateDirectoryW(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
    return last_errno();
  }
  return 0;
}

int file_info(const fs::path& path, FileInfo& out) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return last_errno();
  out.folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  out.regular = !out.folder && (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) == 0;
  const std::int64_t ticks =
      static_cast<std::int64_t>((static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                                data.ftLastWriteTime.dwLowDateTime) -
      kTicksFrom1601To1970;
  std::int64_t seconds = ticks / 10000000;
  std::int64_t rest = ticks % 10000000;
  if (rest < 0) {
    rest += 10000000;
    --seconds;
  }
  out.modified_seconds = seconds;
  out.modified_nanoseconds = static_cast<std::int32_t>(rest * 100);
  return 0;
}

int set_modified(const fs::path& path, std::int64_t seconds, std::int32_t nanoseconds) {
  HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return last_errno();
  const auto ticks = static_cast<std::uint64_t>(seconds * 10000000 + nanoseconds / 100 + kTicksFrom1601To1970);
  FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  const int err = SetFileTime(file, nullptr, nullptr, &time) ? 0 : last_errno();
  CloseHandle(file);
  return err;
}

std::string error_text(int code) { return std::strerror(code); }

std::optional<std::string> environment_variable(std::string_view name) {
  const std::wstring key = wide(name);
  std::vector<wchar_t> buf(256);
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    const DWORD n = GetEnvironmentVariableW(key.c_str(), buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    if (n < buf.size()) {
      return from_wide(std::wstring_view(buf.data(), n));
    }
    buf.resize(n);
  }
}

void set_environment_variable(std::string_view name, const std::optional<std::string>& value) {
  const std::wstring key = wide(name);
  // Both the system's block (GetEnvironmentVariableW, child processes) and
  // the C runtime's copy (getenv, TZ for the time functions).
  if (value) {
    const std::wstring text = wide(*value);
    SetEnvironmentVariableW(key.c_str(), text.c_str());
    _wputenv_s(key.c_str(), text.c_str());
  } else {
    SetEnvironmentVariableW(key.c_str(), nullptr);
    _wputenv_s(key.c_str(), L"");
  }
}

std::optional<std::tm> local_time(std::time_t t) {
  std::tm tm{};
  if (localtime_s(&tm, &t) != 0) return std::nullopt;
  return tm;
}

void reset_time_zone() { _tzset(); }

int process_id() { return static_cast<int>(GetCurrentProcessId()); }

bool process_alive(int pid) {
  if (pid <= 0) return true;
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;  // no such process
  const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return running;
}

}  // namespace kiv::core::os
