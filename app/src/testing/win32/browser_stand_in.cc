// kiv-browser-stand-in: the browser of the Windows window test. `kiv.exe`
// starts it as it would start Edge (KIV_BROWSER names it); it records how it
// was started and hands the forwarding page it was pointed at to the test,
// which opens the bridge in a real browser of its own. It shows one
// top-level window, so that raising and closing it are the real calls.
//
// Its records, JSON lines in KIV_STAND_IN_RECORD\stand-in.jsonl:
//   {"argv":[...],"page":"<the forwarding page's text>"}   at start
//   {"raised":true}                                        its window came forward
//   {"closed":"message"} or {"closed":"file"}              its end
// It ends when its window is closed (WM_CLOSE) or when the test makes the
// file KIV_STAND_IN_RECORD\close, the person closing the browser window.
// A small pop-up of its own takes the focus after the start, so that a
// raise shows as the window's activation.
#include "sdk/win32/windows_prelude.h"

#include <shellapi.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/src/base/file_io.h"
#include "core/src/base/percent.h"
#include "core/src/base/win32/wide.h"

namespace {

namespace fs = std::filesystem;

fs::path record_folder() {
  wchar_t buffer[32768];
  const DWORD length = GetEnvironmentVariableW(L"KIV_STAND_IN_RECORD", buffer, 32768);
  if (length == 0 || length >= 32768) return {};
  return fs::path(std::wstring(buffer, length));
}

void record(const fs::path& folder, const nlohmann::json& line) {
  std::ofstream out(folder / L"stand-in.jsonl", std::ios::app | std::ios::binary);
  out << line.dump() << "\n";
}

std::vector<std::string> arguments() {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.push_back(kiv::core::from_wide(wide[i]));
  LocalFree(wide);
  return out;
}

// The file that "--app=file:///C:/..." names.
fs::path app_file(const std::vector<std::string>& argv) {
  constexpr std::string_view kApp = "--app=file:///";
  for (const std::string& arg : argv) {
    if (!arg.starts_with(kApp)) continue;
    std::string path = kiv::core::percent_decode(std::string_view(arg).substr(kApp.size()));
    for (char& c : path) {
      if (c == '/') c = '\\';
    }
    return kiv::core::path_from_utf8(path);
  }
  return {};
}

fs::path g_folder;
bool g_started = false;  // the pop-up has taken the focus once

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ACTIVATE:
      if (g_started && LOWORD(wparam) != WA_INACTIVE) record(g_folder, {{"raised", true}});
      return 0;
    case WM_CLOSE:
      record(g_folder, {{"closed", "message"}});
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      if (GetWindow(window, GW_OWNER) == nullptr) PostQuitMessage(0);
      return 0;
    default: return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  g_folder = record_folder();
  if (g_folder.empty()) return 2;
  const std::vector<std::string> argv = arguments();
  std::string page;
  if (const fs::path file = app_file(argv); !file.empty()) {
    kiv::core::Result<std::string> text = kiv::core::read_text_file(file);
    if (text) page = std::move(*text);
  }
  record(g_folder, {{"argv", argv}, {"page", page}});

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &window_proc;
  wc.hInstance = instance;
  wc.lpszClassName = L"KivBrowserStandIn";
  RegisterClassExW(&wc);
  HWND window = CreateWindowExW(0, wc.lpszClassName, L"Kiv", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300,
                                nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return 3;
  HWND popup = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, window, nullptr,
                               instance, nullptr);
  if (popup != nullptr) SetForegroundWindow(popup);
  MSG pending;
  while (PeekMessageW(&pending, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&pending);
  g_started = true;

  // The close file, looked for whenever the folder changes (and each
  // second, should a change go unannounced).
  const fs::path close_file = g_folder / L"close";
  HANDLE change = FindFirstChangeNotificationW(g_folder.c_str(), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME);
  for (;;) {
    const DWORD woke = MsgWaitForMultipleObjects(change == INVALID_HANDLE_VALUE ? 0 : 1, &change, FALSE, 1000,
                                                 QS_ALLINPUT);
    if (woke == WAIT_OBJECT_0 && change != INVALID_HANDLE_VALUE) FindNextChangeNotification(change);
    std::error_code ec;
    if (fs::exists(close_file, ec)) {
      record(g_folder, {{"closed", "file"}});
      break;
    }
    MSG msg;
    bool quit = false;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) quit = true;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (quit) break;
  }
  if (change != INVALID_HANDLE_VALUE) FindCloseChangeNotification(change);
  return 0;
}
