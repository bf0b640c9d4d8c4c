// The smaller system seams on Windows: input.dll's InstallLayoutOrTip, an
// elevated start through ShellExecuteExW "runas", the display name and the
// module path.
#include <windows.h>
#define SECURITY_WIN32
#include <secext.h>
#include <shellapi.h>

#include <string>

#include "app/src/shell/win32/wide.h"
#include "app/src/system/system_seams.h"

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
    const std::wstring wide = utf8_to_wide(entry);
    (void)install(wide.c_str(), 0);
  }
};

class WindowsAdminRunner final : public AdminRunner {
 public:
  AdminRun run_as_admin(const fs::path& program, std::string_view parameter) override {
    const std::wstring file = program.wstring();
    const std::wstring parameters = utf8_to_wide(parameter);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.hwnd = nullptr;
    info.lpVerb = L"runas";
    info.lpFile = file.c_str();
    info.lpParameters = parameters.c_str();
    info.lpDirectory = nullptr;
    info.nShow = SW_HIDE;
    if (!ShellExecuteExW(&info) || info.hProcess == nullptr) return {};
    WaitForSingleObject(info.hProcess, INFINITE);
    DWORD code = 1;
    if (!GetExitCodeProcess(info.hProcess, &code)) code = 1;
    CloseHandle(info.hProcess);
    return {true, static_cast<int>(code)};
  }
};

}  // namespace

std::unique_ptr<InputProfiles> system_input_profiles(Registry&) { return std::make_unique<WindowsInputProfiles>(); }

std::unique_ptr<AdminRunner> system_admin_runner(ToolRunner&) { return std::make_unique<WindowsAdminRunner>(); }

std::optional<std::string> account_display_name() {
  wchar_t buffer[256];
  ULONG units = 256;
  if (!GetUserNameExW(NameDisplay, buffer, &units) || units == 0) return std::nullopt;
  return wide_to_utf8(std::wstring_view(buffer, units));
}

core::Result<fs::path> running_program() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) {
      return core::Error::io("Couldn't find the running program (os error " + std::to_string(GetLastError()) + ")");
    }
    if (length < buffer.size()) return fs::path(buffer.substr(0, length));
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace kiv::app
