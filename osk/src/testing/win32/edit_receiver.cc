// kiv_osk_edit_receiver OUT_FILE: a small application for the on-screen
// keyboard's tests under wine. It opens a window with one focused edit box
// and, ten times a second, writes what the box holds to OUT_FILE as UTF-8
// (through a temporary sibling, so a reader never sees half a text); it
// ends when its window is closed or after two minutes.
#include "sdk/win32/windows_prelude.h"

#include <string>

namespace {

std::wstring g_out;
HWND g_edit = nullptr;

void write_text() {
  wchar_t buffer[512] = {};
  const int n = GetWindowTextW(g_edit, buffer, 512);
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, buffer, n, nullptr, 0, nullptr, nullptr);
  std::string utf8(size_t(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, buffer, n, utf8.data(), bytes, nullptr, nullptr);
  const std::wstring tmp = g_out + L".tmp";
  const HANDLE f = CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(f, utf8.data(), DWORD(utf8.size()), &written, nullptr);
  CloseHandle(f);
  MoveFileExW(tmp.c_str(), g_out.c_str(), MOVEFILE_REPLACE_EXISTING);
}

LRESULT CALLBACK frame_proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_TIMER:
      if (wp == 1) write_text();
      if (wp == 2) DestroyWindow(w);
      return 0;
    case WM_SETFOCUS:
      SetFocus(g_edit);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(w, msg, wp, lp);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR command_line, int) {
  g_out = command_line;
  if (g_out.empty()) return 2;
  WNDCLASSW wc{};
  wc.lpfnWndProc = frame_proc;
  wc.hInstance = instance;
  wc.lpszClassName = L"KivOskEditReceiver";
  wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
  RegisterClassW(&wc);
  const HWND frame = CreateWindowExW(0, wc.lpszClassName, L"Kiv edit receiver", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                     20, 20, 420, 120, nullptr, nullptr, instance, nullptr);
  g_edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 380, 40, frame, nullptr,
                           instance, nullptr);
  SetForegroundWindow(frame);
  SetFocus(g_edit);
  SetTimer(frame, 1, 100, nullptr);
  SetTimer(frame, 2, 120000, nullptr);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
