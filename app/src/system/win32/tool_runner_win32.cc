// Tools on Windows: CreateProcessW with CREATE_NO_WINDOW, the arguments
// quoted by the rules that CommandLineToArgvW and the C runtime read back,
// standard output through an inherited pipe when captured.
#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include "core/src/base/win32/wide.h"
#include "app/src/system/system_tools.h"
#include "core/src/platform/command_line.h"

namespace kiv::app {

namespace fs = std::filesystem;

namespace {

std::wstring command_line(const fs::path& program, const std::vector<std::string>& args) {
  return core::wide(core::windows_command_line(core::from_wide(program.wstring()), args));
}

class WindowsToolRunner final : public ToolRunner {
 public:
  ToolRun run(const fs::path& program, const std::vector<std::string>& args, bool capture) override {
    ToolRun result;
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    if (capture) {
      if (!CreatePipe(&read_end, &write_end, &inherit, 0)) return result;
      SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = capture ? write_end : nullptr;
    startup.hStdError = nullptr;
    PROCESS_INFORMATION process{};
    std::wstring line = command_line(program, args);
    const std::wstring path = program.wstring();
    const BOOL created = CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, capture ? TRUE : FALSE,
                                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
    if (capture) CloseHandle(write_end);
    if (!created) {
      if (capture) CloseHandle(read_end);
      return result;
    }
    result.started = true;
    if (capture) {
      char buffer[4096];
      DWORD read = 0;
      while (ReadFile(read_end, buffer, sizeof buffer, &read, nullptr) && read > 0) {
        result.output.append(buffer, read);
      }
      CloseHandle(read_end);
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    if (GetExitCodeProcess(process.hProcess, &code)) result.exit_code = static_cast<int>(code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return result;
  }

  core::Status start(const fs::path& program, const std::vector<std::string>& args) override {
    return start_with(program, args, 0);
  }

  core::Status start_hidden(const fs::path& program, const std::vector<std::string>& args) override {
    return start_with(program, args, CREATE_NO_WINDOW);
  }

 private:
  static core::Status start_with(const fs::path& program, const std::vector<std::string>& args, DWORD flags) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::wstring line = command_line(program, args);
    const std::wstring path = program.wstring();
    if (!CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr, &startup,
                        &process)) {
      const DWORD error = GetLastError();
      return core::Error::io("Couldn't start " + program.filename().string() + " (os error " +
                             std::to_string(error) + ")");
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return {};
  }
};

}  // namespace

std::unique_ptr<ToolRunner> system_tool_runner() { return std::make_unique<WindowsToolRunner>(); }

std::string_view program_suffix() { return ".exe"; }

std::optional<fs::path> windows_folder(const core::EnvLookup&) {
  // The system's own answer, not the SystemRoot variable, which the caller's
  // environment could change before an elevated start.
  wchar_t buffer[MAX_PATH + 1];
  const UINT length = GetSystemWindowsDirectoryW(buffer, MAX_PATH + 1);
  if (length == 0 || length > MAX_PATH) return std::nullopt;
  return fs::path(std::wstring(buffer, length));
}

}  // namespace kiv::app
