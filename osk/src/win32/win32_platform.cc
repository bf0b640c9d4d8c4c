/*
 * Carries out the platform roles with Win32 calls and turns window messages into controller calls.
 * create_window ties the window to this object through its user data; from then until the message
 * loop ends, window_proc passes messages to handle, which gets effects from the controller and
 * gives them to perform. Performing them can call roles here again, and DestroyWindow sends its
 * message before it returns, so handle must bear being re-entered. Painting goes to an off-screen
 * bitmap that is copied to the window in one step.
 */
#include "osk/src/win32/win32_platform.h"

#include <cstdio>
#include <vector>

#include "core/src/base/win32/wide.h"
#include "osk/src/files.h"
#include "osk/src/perform.h"
#include "osk/src/win32/gdi_painter.h"

namespace kiv::osk {

namespace {

// WS_EX_NOACTIVATE keeps the keyboard focus in the application being typed into when the board is
// clicked. Such a window gets no taskbar button by default; WS_EX_APPWINDOW gives it one.
constexpr DWORD kExStyle = WS_EX_NOACTIVATE | WS_EX_APPWINDOW | WS_EX_TOPMOST;  // 0x08040008
// There is no sizing border, so the user can move the window but not drag it to another size.
// outer_size must use these same styles to get the frame right.
constexpr DWORD kStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;              // 0x00CA0000

// One string serves both the search for a running board and the registration, so the two cannot
// drift apart.
const std::wstring& class_name() {
  static const std::wstring name = core::wide(kWindowClass);
  return name;
}

}  // namespace

bool Win32Platform::show_running_board() {
  const HWND found = FindWindowW(class_name().c_str(), nullptr);
  if (found == nullptr) return false;
  // Shows the other board without taking the focus from the current application.
  ShowWindow(found, SW_SHOWNOACTIVATE);
  return true;
}

// Must run before the process makes its window, or the sizes and DPI it reads may be scaled by the
// system.
void Win32Platform::set_dpi_awareness() {
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
}

bool Win32Platform::create_window(ClickController& controller) {
  const HINSTANCE module = GetModuleHandleW(nullptr);
  WNDCLASSW window_class{};
  window_class.style = 0;
  window_class.lpfnWndProc = &Win32Platform::window_proc;
  window_class.hInstance = module;
  window_class.hIcon = LoadIconW(module, MAKEINTRESOURCEW(1));
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = nullptr;  // painting covers the whole client area
  window_class.lpszClassName = class_name().c_str();
  RegisterClassW(&window_class);

  const std::wstring caption = core::wide(kWindowCaption);
  // WS_VISIBLE is not among the styles, so the window stays hidden until show. It has to exist
  // before its DPI can be read, so 100 x 100 is only a starting size.
  window_ = CreateWindowExW(kExStyle, class_name().c_str(), caption.c_str(), kStyle, CW_USEDEFAULT,
                            CW_USEDEFAULT, 100, 100, nullptr, nullptr, module, nullptr);
  if (window_ == nullptr) {
    std::fprintf(stderr, "kiv-osk: the window could not be created (error %lu)\n", GetLastError());
    return false;
  }
  controller_ = &controller;
  // Messages sent during CreateWindowExW come before this and get default handling. The controller
  // is stored first, so a window that leads here has one.
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  return true;
}

uint32_t Win32Platform::window_dpi() { return GetDpiForWindow(window_); }

ui::PixelSize Win32Platform::outer_size(ui::PixelSize client) {
  // The call grows the rectangle outwards, so left and top can become negative and the size is a
  // difference: {-3, -26, 818, 404} gives 821 x 430. If it fails, the client size is returned
  // without a frame.
  RECT r{0, 0, client.width, client.height};
  if (!AdjustWindowRectExForDpi(&r, kStyle, FALSE, kExStyle, GetDpiForWindow(window_))) return client;
  return {r.right - r.left, r.bottom - r.top};
}

ui::PixelRect Win32Platform::work_area() {
  RECT r{};
  // An empty work area is treated like a failed call. The fallbacks are the primary monitor's full
  // rectangle, taskbar included, and then the screen size with its origin at 0, 0.
  if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0) && r.right > r.left && r.bottom > r.top) {
    return {r.left, r.top, r.right, r.bottom};
  }
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info)) {
    return {info.rcMonitor.left, info.rcMonitor.top, info.rcMonitor.right, info.rcMonitor.bottom};
  }
  return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

void Win32Platform::place(ui::PixelPoint corner, ui::PixelSize size) {
  SetWindowPos(window_, HWND_TOPMOST, corner.x, corner.y, size.width, size.height, SWP_NOACTIVATE);
}

void Win32Platform::show() {
  ShowWindow(window_, SW_SHOWNOACTIVATE);
  // Sends the pending paint message at once, so the board is drawn before this returns and does
  // not wait for the message loop.
  UpdateWindow(window_);
}

ui::PixelPoint Win32Platform::client_to_screen(ui::PixelPoint client) {
  POINT p{client.x, client.y};
  ClientToScreen(window_, &p);
  return {p.x, p.y};
}

void Win32Platform::run_message_loop() {
  MSG message{};
  // -1 (an invalid argument) cannot come with these arguments; it ends the
  // loop rather than spinning.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  // The controller ends with the loop.
  controller_ = nullptr;
}

void Win32Platform::capture() { SetCapture(window_); }
void Win32Platform::release_capture() { ReleaseCapture(); }
// Only marks the window as needing paint; the drawing comes with a later WM_PAINT, and several
// calls before it merge into one.
void Win32Platform::invalidate() { InvalidateRect(window_, nullptr, FALSE); }

void Win32Platform::send_input(std::span<const InputRecord> records) {
  // All records go to one SendInput call, so other keyboard or mouse input cannot slip in between
  // them.
  std::vector<INPUT> inputs(records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    inputs[i].type = INPUT_KEYBOARD;
    inputs[i].ki.wVk = records[i].vk;
    inputs[i].ki.wScan = records[i].scan;
    inputs[i].ki.dwFlags = records[i].flags;
    inputs[i].ki.time = 0;
    inputs[i].ki.dwExtraInfo = 0;
  }
  // build_input_records never makes more than a 32-bit count holds.
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

void Win32Platform::set_window_rect(const ui::PixelRect& rect) {
  // SWP_NOZORDER makes the null second argument ignored, so the window keeps its place among the
  // topmost ones.
  SetWindowPos(window_, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

std::optional<ui::PixelPoint> Win32Platform::window_corner() {
  // A minimized window sits at Windows' parking place, not where the user
  // left it.
  if (window_ == nullptr || IsIconic(window_)) return std::nullopt;
  RECT r{};
  if (!GetWindowRect(window_, &r)) return std::nullopt;
  return ui::PixelPoint{r.left, r.top};
}

void Win32Platform::destroy_window() { DestroyWindow(window_); }

void Win32Platform::quit() { PostQuitMessage(0); }

std::optional<std::string> Win32Platform::environment(std::string_view name) {
  const std::wstring wide_name = core::wide(name);
  // A return of 0 is told apart by the last error, so a value left by an earlier call must be
  // cleared first.
  SetLastError(ERROR_SUCCESS);
  const DWORD needed = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
  if (needed == 0) {
    if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::string();
  }
  // The first call counts the terminating null and the second does not: "abc" needs 4 and writes
  // 3, and the resize drops the extra character.
  std::wstring value(needed, L'\0');
  const DWORD written = GetEnvironmentVariableW(wide_name.c_str(), value.data(), needed);
  // A count of needed or more means that the value grew between the two calls and did not fit.
  if (written == 0 || written >= needed) return std::nullopt;
  value.resize(written);
  // wchar_t is 16 bits wide on Windows, so each unit is copied unchanged.
  return wtf8_from_utf16(std::u16string(value.begin(), value.end()));
}

LRESULT CALLBACK Win32Platform::window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* self = reinterpret_cast<Win32Platform*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // True before create_window has stored the pointer and again after the loop has ended, when the
  // controller may be gone.
  if (self == nullptr || self->controller_ == nullptr) {
    return DefWindowProcW(window, message, wparam, lparam);
  }
  return self->handle(message, wparam, lparam);
}

LRESULT Win32Platform::handle(UINT message, WPARAM wparam, LPARAM lparam) {
  ClickController& c = *controller_;
  // Called only for the button messages, since other messages carry something else in lparam.
  const auto point = [lparam] { return point_from_lparam(static_cast<uint64_t>(lparam)); };
  switch (message) {
    case WM_DESTROY:
      perform(c.destroyed(), *this);
      return 0;
    case WM_PAINT:
      paint();
      return 0;
    case WM_CLOSE:
      // Default handling would destroy the window at once; here the controller's effects decide
      // what closing does.
      perform(c.close(), *this);
      return 0;
    case WM_ERASEBKGND:
      // Claims the background is erased. Paint covers the whole client area, so erasing first
      // would only flicker.
      return 1;
    case WM_MOUSEACTIVATE:
      // Refuses activation but still lets the click through as a button message.
      return MA_NOACTIVATE;
    case WM_LBUTTONDOWN:
      perform(c.button_down(point()), *this);
      return 0;
    case WM_LBUTTONUP:
      perform(c.button_up(point()), *this);
      return 0;
    case WM_EXITSIZEMOVE:
      perform(c.exit_size_move(), *this);
      return 0;
    case WM_DPICHANGED: {
      // The system's suggested rectangle for the new DPI. It is copied into the call, as the
      // pointer is good only during this message.
      const RECT* s = reinterpret_cast<const RECT*>(lparam);
      perform(c.dpi_changed(LOWORD(wparam), {s->left, s->top, s->right, s->bottom}), *this);
      return 0;
    }
    default:
      return DefWindowProcW(window_, message, wparam, lparam);
  }
}

void Win32Platform::paint() {
  PAINTSTRUCT ps{};
  // BeginPaint also marks the window as painted; without it WM_PAINT would keep coming.
  const HDC dc = BeginPaint(window_, &ps);
  RECT client{};
  GetClientRect(window_, &client);
  const HDC memory = CreateCompatibleDC(dc);
  // Compatible with the window's DC: the memory DC starts with a one-bit
  // bitmap.
  const HBITMAP buffer = CreateCompatibleBitmap(dc, client.right, client.bottom);
  const HGDIOBJ displaced = SelectObject(memory, buffer);
  // The plan is made for the client size just read, so it matches the bitmap. draw_plan has put
  // the memory DC's own pen, brush and font back by the time it returns.
  draw_plan(memory, controller_->paint({client.right, client.bottom}));
  BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
  // A bitmap cannot be deleted properly while it is selected, so the original one goes back first.
  SelectObject(memory, displaced);
  DeleteObject(buffer);
  DeleteDC(memory);
  EndPaint(window_, &ps);
}

}  // namespace kiv::osk
