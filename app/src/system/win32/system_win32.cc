// The smaller system seams on Windows: input.dll's InstallLayoutOrTip,
// elevated runs and starts through ShellExecuteExW "runas" and the display
// name.
#include <windows.h>
#define SECURITY_WIN32
#include <secext.h>
#include <shellapi.h>

#include <string>

#include "core/src/base/win32/wide.h"
#include "app/src/system/system_seams.h"
#include "core/src/platform/command_line.h"

namespace kiv::app {

namespace fs = std::filesystem;

namespace {

using InstallLayoutOrTipFn = BOOL(WINAPI*)(LPCWSTR, DWORD);

class WindowsInputProfiles final : public InputProfiles {
 public:
  void install_layout_or_tip(std::string_view entry) override {
    // Loaded by name from the system folder and kept loaded.
    HMODULE input = LoadLibraryExW(L"input.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (input == nullptr) return;
    const auto install =
        reinterpret_cast<InstallLayoutOrTipFn>(reinterpret_cast<void*>(GetProcAddress(input, "InstallLayoutOrTip")));
    if (install == nullptr) return;
    const std::wstring wide = core::wide(entry);
    (void)install(wide.c_str(), 0);
  }
};

// ShellExecuteExW's "runas" with the window hidden. With `process` the
// started process's handle is handed back there, for the caller to wait on
// and close. False when the user declined or it could not be started.
bool start_runas(const fs::path& program, const std::wstring& parameters, HANDLE* process) {
  const std::wstring file = program.wstring();
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = process != nullptr ? SEE_MASK_NOCLOSEPROCESS : 0;
  info.hwnd = nullptr;
  info.lpVerb = L"runas";
  info.lpFile = file.c_str();
  info.lpParameters = parameters.c_str();
  info.lpDirectory = nullptr;
  info.nShow = SW_HIDE;
  if (!ShellExecuteExW(&info)) return false;
  if (process != nullptr) *process = info.hProcess;
  return true;
}

class WindowsAdminRunner final : public AdminRunner {
 public:
  AdminRun run_as_admin(const fs::path& program, std::string_view parameter) override {
    HANDLE process = nullptr;
    if (!start_runas(program, core::wide(parameter), &process) || process == nullptr) return {};
    WaitForSingleObject(process, INFINITE);
    DWORD code = 1;
    if (!GetExitCodeProcess(process, &code)) code = 1;
    CloseHandle(process);
    return {true, static_cast<int>(code)};
  }

  bool start_as_admin(const fs::path& program, const std::vector<std::string>& args) override {
    return start_runas(program, core::wide(core::windows_arguments(args)), nullptr);
  }
};

}  // namespace

std::unique_ptr<InputProfiles> system_input_profiles(Registry&) { return std::make_unique<WindowsInputProfiles>(); }

std::unique_ptr<AdminRunner> system_admin_runner(ToolRunner&) { return std::make_unique<WindowsAdminRunner>(); }

std::optional<std::string> account_display_name() {
  wchar_t buffer[256];
  ULONG units = 256;
  if (!GetUserNameExW(NameDisplay, buffer, &units) || units == 0) return std::nullopt;
  return core::from_wide(std::wstring_view(buffer, units));
}

}  // namespace kiv::app
