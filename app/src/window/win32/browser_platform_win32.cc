// The browser window's platform on Windows: Microsoft Edge or the default browser
// (browser_choice.h) started through the process runner, the monitor under
// the cursor, and the top-level windows of the browser's process for
// raising and closing it.
#include "sdk/win32/windows_prelude.h"

#include <shellscalingapi.h>
#include <shlwapi.h>

#include <thread>

#include "app/src/registry/file_backed_registry.h"
#include "app/src/window/browser_platform.h"
#include "core/src/base/file_io.h"
#include "core/src/base/win32/wide.h"
#include "core/src/base/win32/windows_error.h"

namespace kiv::app {

namespace {

// The visible, unowned top-level windows of process `pid`: the browser's
// own windows, not its pop-ups.
std::vector<HWND> windows_of(core::ProcessId pid) {
  struct Search {
    DWORD pid;
    std::vector<HWND> found;
  } search{static_cast<DWORD>(pid), {}};
  EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == s->pid && IsWindowVisible(window) && GetWindow(window, GW_OWNER) == nullptr) {
          s->found.push_back(window);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The program that opens https addresses, as the user's associations name
// it.
std::optional<std::string> default_browser() {
  wchar_t buffer[MAX_PATH * 4];
  DWORD length = static_cast<DWORD>(std::size(buffer));
  if (AssocQueryStringW(ASSOCF_NOTRUNCATE, ASSOCSTR_EXECUTABLE, L"https", L"open", buffer, &length) != S_OK) {
    return std::nullopt;
  }
  return core::from_wide(buffer);
}

bool is_file(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(core::wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

BrowserChoice find_browser(const core::EnvLookup& env) {
  const std::unique_ptr<Registry> registry = system_registry(env);
  BrowserSearch search;
  search.env = env;
  search.app_paths = edge_app_paths(*registry);
  search.is_file = &is_file;
  search.default_browser = default_browser();
  return choose_windows_browser(search);
}

BrowserLaunch launch_for(const BrowserChoice& choice) {
  BrowserLaunch launch;
  launch.program = choice.program;
  launch.app_mode = choice.app_mode;
  return launch;
}

std::string_view browser_advice() { return "Install Microsoft Edge, or name a browser in KIV_BROWSER."; }

std::optional<WorkArea> work_area_under_pointer() {
  // In the monitor's own pixels, whatever this program's awareness.
  const DPI_AWARENESS_CONTEXT previous = SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  std::optional<WorkArea> area;
  POINT cursor{};
  if (GetCursorPos(&cursor)) {
    HMONITOR monitor = MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    UINT dpi_x = 96, dpi_y = 96;
    if (monitor != nullptr && GetMonitorInfoW(monitor, &info)) {
      if (GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpi_x, &dpi_y) != S_OK || dpi_x == 0) dpi_x = 96;
      const RECT& r = info.rcWork;
      area = WorkArea{r.left, r.top, r.right - r.left, r.bottom - r.top, dpi_x / 96.0};
    }
  }
  if (previous != nullptr) SetThreadDpiAwarenessContext(previous);
  return area;
}

bool system_prefers_dark() {
  DWORD light = 1;
  DWORD size = sizeof light;
  const LSTATUS read = RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                                    L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size);
  return read == ERROR_SUCCESS && light == 0;
}

core::Result<core::ProcessId> start_browser(const std::vector<std::string>& argv, std::function<void(int)> on_exit) {
  core::ProcessStart start{core::path_from_utf8(argv.front()), std::vector<std::string>(argv.begin() + 1, argv.end())};
  // A bare name ("msedge") is found as the system finds programs.
  start.search_path = argv.front().find_first_of("\\/") == std::string::npos;
  core::Started<core::ProcessId> started = core::system_process_runner()->start_detached(start, std::move(on_exit));
  if (auto* failure = std::get_if<core::StartFailure>(&started)) return core::Error::io(failure->text);
  const core::ProcessId pid = std::get<core::ProcessId>(started);
  // The browser's first window may take the foreground this program was
  // given when the person opened Kiv.
  AllowSetForegroundWindow(static_cast<DWORD>(pid));
  return pid;
}

bool raise_browser(core::ProcessId browser) {
  const std::vector<HWND> windows = windows_of(browser);
  for (HWND window : windows) {
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
  }
  return !windows.empty();
}

void stop_browser(core::ProcessId browser) {
  HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, static_cast<DWORD>(browser));
  for (HWND window : windows_of(browser)) PostMessageW(window, WM_CLOSE, 0, 0);
  if (process == nullptr) return;
  // A browser that keeps its window past a few seconds is ended.
  if (WaitForSingleObject(process, 5000) == WAIT_TIMEOUT) TerminateProcess(process, 1);
  CloseHandle(process);
}

}  // namespace kiv::app
