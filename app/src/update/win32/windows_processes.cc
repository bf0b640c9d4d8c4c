/*
 * Runs a system tool to its end and collects its output and exit code, starts a program elevated
 * without waiting for it, and finds the running program's own path. A run goes from system_tool to
 * a quoted command line, then to a pipe and a child process that writes into it. The order after
 * the start matters: close our write end, read until the pipe ends, then wait for the exit.
 */
#include "app/src/update/win32/windows_processes.h"

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "app/src/shell/win32/wide.h"

namespace kiv::app {

namespace fs = std::filesystem;

namespace {

// Owns one handle and closes it on every return path. Null and INVALID_HANDLE_VALUE both count as
// empty, since Win32 calls use either for failure.
class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE h) : h_(h) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { reset(); }
  void reset(HANDLE h = nullptr) {
    if (h_ != nullptr && h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    h_ = h;
  }
  HANDLE get() const { return h_; }
  // For calls that fill in a handle. One already held would be overwritten without being closed,
  // so use it on an empty Handle.
  HANDLE* out() { return &h_; }

 private:
  HANDLE h_ = nullptr;
};

// "<system folder>\<tool>.exe": a tool is never looked for in the program's
// folder or the current one.
std::wstring system_tool(std::string_view tool) {
  wchar_t folder[MAX_PATH];
  const UINT n = GetSystemDirectoryW(folder, MAX_PATH);
  // When the buffer is too small, n is the size needed and the folder is not filled in, so it must
  // not be read.
  if (n == 0 || n >= MAX_PATH) return {};
  return std::wstring(folder, n) + L"\\" + utf8_to_wide(tool) + L".exe";
}

}  // namespace

ProcessRun WindowsProcessRunner::run(std::string_view tool, std::span<const std::string> args) {
  ProcessRun run;
  const std::wstring program = system_tool(tool);
  if (program.empty()) return run;
  std::vector<std::string> words{wide_to_utf8(program)};
  words.insert(words.end(), args.begin(), args.end());
  std::wstring command = utf8_to_wide(windows_command_line(words));

  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  Handle read_end;
  Handle write_end;
  if (!CreatePipe(read_end.out(), write_end.out(), &inherit, 0)) return run;
  // Both ends were created inheritable; the child should inherit just the end it writes to.
  SetHandleInformation(read_end.get(), HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = write_end.get();
  startup.hStdError = nullptr;
  PROCESS_INFORMATION info{};
  // CreateProcessW may write into its command line, hence the mutable buffer. Handle inheritance
  // must be on for the child to get the pipe.
  if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                      nullptr, &startup, &info)) {
    return run;
  }
  Handle process(info.hProcess);
  Handle thread(info.hThread);
  write_end.reset();  // the child holds the only writer now
  run.started = true;

  char buffer[4096];
  DWORD got = 0;
  // Reading comes before the wait: a child that fills the pipe blocks until someone reads, and
  // would never exit.
  while (ReadFile(read_end.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
    run.output.append(buffer, got);
  }
  WaitForSingleObject(process.get(), INFINITE);
  DWORD code = 0;
  run.exit_code = GetExitCodeProcess(process.get(), &code) ? static_cast<int>(code) : -1;
  return run;
}

bool RunasElevator::start_elevated(const fs::path& program, std::span<const std::string> args) {
  const std::wstring parameters = utf8_to_wide(windows_command_line(args));
  const HINSTANCE started =
      ShellExecuteW(nullptr, L"runas", program.c_str(), parameters.c_str(), nullptr, SW_HIDE);
  // The returned value is no real handle; above 32 means success.
  return reinterpret_cast<INT_PTR>(started) > 32;
}

fs::path current_exe_path() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    // A cut-off path gives n equal to the buffer's size, so a smaller n proves it whole. The
    // buffer doubles from 260 up to 33280 units before giving up.
    if (n < buffer.size()) return fs::path(buffer.substr(0, n));
    if (buffer.size() >= 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace kiv::app
