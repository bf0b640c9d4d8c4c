// Windows: the requester's folder is held open without delete sharing once
// it has passed its checks, so it cannot be renamed away or replaced by a
// junction while the step runs; files in it are opened with
// FILE_FLAG_OPEN_REPARSE_POINT and refused when they are reparse points
// (links and junctions), and new files are made with CREATE_NEW, which
// never follows or reuses what is already there. Canonical paths come from
// GetFinalPathNameByHandleW, which resolves links and junctions.
#include <windows.h>

#include <string>
#include <utility>

#include "app/src/update/install_files.h"
#include "app/src/online/named_lock.h"
#include "core/src/base/os.h"
#include "core/src/base/win32/wide.h"
#include "core/src/base/win32/windows_error.h"
#include "core/src/platform/process_runner.h"

namespace kiv::app {

namespace fs = std::filesystem;

namespace {

constexpr DWORD kCopyChunk = 8192;

// Must run straight after the failed call: any further Windows call on this thread may overwrite
// the code that GetLastError gives. In a return statement the text is built before the local
// handles close, so closing them cannot change it.
core::Error last_error() { return core::Error::io(core::windows_error_text(GetLastError())); }

// Sole owner of one handle, closed on destruction; a copy would close it twice.
class Handle {
 public:
  explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { close(); }
  HANDLE get() const { return h_; }
  // Both values count as empty: CreateFileW fails with INVALID_HANDLE_VALUE, other calls with
  // null.
  bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  // True for an empty handle too. The handle is forgotten even when CloseHandle fails, so the
  // destructor never closes it again.
  bool close() {
    const bool ok = !valid() || CloseHandle(h_) != FALSE;
    h_ = INVALID_HANDLE_VALUE;
    return ok;
  }
  HANDLE release() { return std::exchange(h_, INVALID_HANDLE_VALUE); }

 private:
  HANDLE h_;
};

// "\\?\C:\x" as "C:\x", "\\?\UNC\server\x" as "\\server\x".
std::wstring without_prefix(std::wstring path) {
  // Tested first, because a UNC path also begins with the shorter prefix below, which would leave
  // "UNC\server\x".
  if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\\\" + path.substr(8);
  if (path.rfind(L"\\\\?\\", 0) == 0) return path.substr(4);
  return path;
}

core::Result<fs::path> final_path(HANDLE handle) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                              FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return last_error();
    // When the path fits, n leaves out the terminator; when it does not, n is the size needed with
    // it. A path of 300 characters first gives 301 against a buffer of 260, the buffer grows to
    // 302, and the second call gives 300.
    if (n < buffer.size()) return fs::path(without_prefix(buffer.substr(0, n)));
    buffer.resize(n + 1);
  }
}

bool same_path_ignoring_case(const fs::path& a, const fs::path& b) {
  const std::wstring& x = a.native();
  const std::wstring& y = b.native();
  return CompareStringOrdinal(x.c_str(), static_cast<int>(x.size()), y.c_str(), static_cast<int>(y.size()), TRUE) ==
         CSTR_EQUAL;
}

// Asks the open handle, not the path, so the answer holds for the very object used afterwards. A
// failed query answers true, which makes callers refuse, and leaves `directory` as it was. A link
// shows up only if the handle was opened with FILE_FLAG_OPEN_REPARSE_POINT.
bool is_reparse_point(HANDLE file, bool& directory) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info)) return true;
  directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool write_all(HANDLE file, const char* data, size_t size) {
  while (size > 0) {
    DWORD written = 0;
    // WriteFile takes a 32-bit count, so larger data goes out in pieces of at most 1 MiB, each
    // advancing by what was really written.
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size, 1 << 20));
    if (!WriteFile(file, data, chunk, &written, nullptr)) return false;
    data += written;
    size -= written;
  }
  return true;
}

class WindowsRequesterFolder final : public RequesterFolder {
 public:
  WindowsRequesterFolder(fs::path folder, HANDLE held) : folder_(std::move(folder)), held_(held) {}

  core::Status copy_out(std::string_view name, const fs::path& target) override {
    const std::wstring source_path = (folder_ / core::wide(name)).wstring();
    // Read sharing alone keeps others from writing, renaming or deleting the installer while it is
    // copied.
    Handle source(CreateFileW(source_path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!source.valid()) return last_error();
    bool directory = false;
    if (is_reparse_point(source.get(), directory) || directory) {
      return core::Error::io("The staged installer is not a regular file.");
    }
    Handle copy(CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!copy.valid()) return last_error();
    char buffer[kCopyChunk];
    for (;;) {
      DWORD got = 0;
      if (!ReadFile(source.get(), buffer, sizeof buffer, &got, nullptr)) return last_error();
      // A successful read of no bytes is the end of the file.
      if (got == 0) break;
      if (!write_all(copy.get(), buffer, got)) return last_error();
    }
    // Closed by hand so that a failure is reported, which the destructor would swallow.
    if (!copy.close()) return last_error();
    return {};
  }

  // Writes a temporary file in the same folder and then moves it over the target, so the target is
  // never seen half written.
  core::Status replace(std::string_view name, std::string_view bytes) override {
    const fs::path target = folder_ / core::wide(name);
    for (int attempt = 0; attempt < 100; ++attempt) {
      // For "ready.json", process 42 and the first attempt this is ".ready.json.42-0.tmp"; if that
      // name is taken, the next is ".ready.json.42-1.tmp".
      const fs::path temporary = folder_ / (L"." + core::wide(name) + L"." + std::to_wstring(core::os::process_id()) +
                                            L"-" + std::to_wstring(attempt) + L".tmp");
      Handle file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
      if (!file.valid()) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
        return core::Error::io(core::windows_error_text(error));
      }
      bool ok = write_all(file.get(), bytes.data(), bytes.size());
      DWORD error = ok ? 0 : GetLastError();
      // Closes even after a failed write, since the file is open without sharing and could be
      // neither moved nor deleted before. The first error is the one kept.
      if (!file.close() && ok) {
        ok = false;
        error = GetLastError();
      }
      // A link at the target is itself replaced: the move never follows it.
      if (ok && !MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ok = false;
        error = GetLastError();
      }
      if (!ok) {
        DeleteFileW(temporary.c_str());
        return core::Error::io(core::windows_error_text(error));
      }
      return {};
    }
    return core::Error::io(core::windows_error_text(ERROR_FILE_EXISTS));
  }

 private:
  fs::path folder_;
  Handle held_;  // keeps the folder in place while the step runs
};

class WindowsInstallFiles final : public InstallFiles {
 public:
  core::Result<std::unique_ptr<RequesterFolder>> open_requester_folder(const fs::path& folder) override {
    // Read, write and execute sharing, but not delete: nobody can move the
    // folder away or swap it for a junction while it is held.
    Handle held(CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!held.valid()) return last_error();
    bool directory = false;
    // The flag above opens a link itself instead of its target, which is what lets this check see
    // it.
    if (is_reparse_point(held.get(), directory)) return core::Error::access_denied(path_text(folder) + " is a link");
    if (!directory) return core::Error::invalid(path_text(folder) + " is not a folder");
    core::Result<fs::path> resolved = final_path(held.get());
    if (!resolved) return resolved.take_error();
    // Catches what the check on the last component cannot: if C:\a is a junction to D:\z, C:\a\b
    // resolves to D:\z\b and is refused. A short 8.3 name is refused too, as it resolves to the
    // long one.
    if (!same_path_ignoring_case(*resolved, folder)) {
      return core::Error::access_denied(path_text(folder) + " is not a canonical path");
    }
    // Hands over the same handle that was checked, so the folder is held without a gap until the
    // returned object is destroyed.
    return std::unique_ptr<RequesterFolder>(std::make_unique<WindowsRequesterFolder>(folder, held.release()));
  }

  core::Result<fs::path> canonical(const fs::path& path) override {
    // Links are followed here, as the reparse flag is absent. No access is requested and all
    // sharing is allowed, so files in use can be resolved; backup semantics admits folders. The
    // path must exist, and nothing stays held afterwards.
    Handle file(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.valid()) return last_error();
    return final_path(file.get());
  }

  // Reports only a failure to start; nothing here waits for the program or reads its exit code.
  core::Status start(const fs::path& program, const std::vector<std::string>& args) override {
    core::Started<core::ProcessId> started = runner_->start_detached({program, args}, {});
    if (auto* failure = std::get_if<core::StartFailure>(&started)) return core::Error::io(failure->text);
    return {};
  }

 private:
  std::unique_ptr<core::ProcessRunner> runner_ = core::system_process_runner();
};

}  // namespace

std::unique_ptr<InstallFiles> system_install_files() { return std::make_unique<WindowsInstallFiles>(); }

}  // namespace kiv::app
