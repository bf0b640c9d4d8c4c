/*
 * Creates the pop-up windows, routes their messages to a WindowEvents listener, and puts rendered
 * frames on screen. create_popup stores the listener's address in the window's user data and marks
 * a panel with a property; handle() reads both back to tell the listener which pop-up a message is
 * for. Window ids are the HWND values themselves, so calls cast them back without a lookup. The
 * listener has to outlive the windows, because its address is cleared only in the destructor.
 */
#include "candidate/src/win32/layered_window_system.h"

#include <windowsx.h>

#include <atomic>
#include <cstring>
#include <exception>
#include <string>

#include "core/src/base/utf.h"
#include "core/src/base/win32/wide.h"
#include "ui/src/win32/d2d_renderer.h"

namespace kiv::candidate {

namespace {

// WS_EX_NOACTIVATE keeps the keyboard focus in the application being typed into; a tool window
// stays out of the taskbar and Alt+Tab.
constexpr DWORD kExStyle = WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
constexpr UINT_PTR kTimerId = 1;

HWND handle_of(WindowId id) { return reinterpret_cast<HWND>(id); }

// Once per process, before the first window: the library stays in memory
// for good, since a window procedure of its code may still be called.
void pin_library_once() {
  static std::atomic<bool> pinned{false};
  // exchange returns the old value, so one caller alone gets past this, even with several threads.
  if (pinned.exchange(true)) return;
  HMODULE module = nullptr;
  // FROM_ADDRESS makes the second argument an address inside the module rather than a name.
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                     reinterpret_cast<LPCWSTR>(&window_proc), &module);
}

Popup popup_of(HWND window) {
  return GetPropW(window, kPanelProperty) != nullptr ? Popup::kPanel : Popup::kCandidates;
}

LRESULT handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* events = reinterpret_cast<WindowEvents*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Answered before the listener check, so a click does not activate the window even while no
  // listener is set; the click itself is still delivered.
  if (message == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
  // Null while CreateWindowExW sends its first messages, and again once the destructor has cleared
  // it.
  if (!events) return DefWindowProcW(window, message, wparam, lparam);
  const Popup popup = popup_of(window);
  switch (message) {
    case WM_TIMER:
      if (wparam != kTimerId) break;
      events->on_timer(popup);
      return 0;
    case WM_LBUTTONDOWN:
      events->on_click(popup, {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
      return 0;
    case WM_MOUSEWHEEL:
      // A wheel turn the listener declines goes on to the default handling.
      if (!events->on_wheel(popup, GET_WHEEL_DELTA_WPARAM(wparam))) break;
      return 0;
    case kRowCentreMessage:
      // The listener's answer becomes the message's result, so a caller must use SendMessage and
      // wait to get it; a posted message loses it.
      return LRESULT(events->on_app(popup, AppMessage::kRowCentre, std::uint64_t(wparam)));
    case kClipboardReadyMessage:
      events->on_app(popup, AppMessage::kClipboardReady, std::uint64_t(wparam));
      return 0;
    case kGlyphsReadyMessage:
      events->on_app(popup, AppMessage::kGlyphsReady, std::uint64_t(wparam));
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // No failure may leave the window procedure into the host's message loop.
  try {
    return handle(window, message, wparam, lparam);
  } catch (...) {
    return DefWindowProcW(window, message, wparam, lparam);
  }
}

LayeredWindowSystem::~LayeredWindowSystem() {
  for (const auto& [id, window] : windows_) {
    // Cleared first, so messages that DestroyWindow sends synchronously no longer reach the
    // listener.
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    KillTimer(window, kTimerId);
    RemovePropW(window, kPanelProperty);
    DestroyWindow(window);
  }
}

WindowId LayeredWindowSystem::create_popup(Popup popup, WindowEvents& events) {
  pin_library_once();
  WNDCLASSW window_class = {};
  window_class.style = 0;
  window_class.lpfnWndProc = window_proc;
  window_class.hInstance = instance_;
  // IDC_ARROW is a resource number, the same for both character widths.
  window_class.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  window_class.lpszClassName = kWindowClass;
  RegisterClassW(&window_class);  // already registered by an earlier window: fine
  HWND window = CreateWindowExW(kExStyle, kWindowClass, L"Kiv", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                instance_, nullptr);
  if (!window) return kNoWindow;
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&events));
  // popup_of only tests for non-null, so the 1 is just a marker.
  if (popup == Popup::kPanel) SetPropW(window, kPanelProperty, reinterpret_cast<HANDLE>(1));
  const WindowId id = reinterpret_cast<WindowId>(window);
  windows_[id] = window;
  return id;
}

std::uint32_t LayeredWindowSystem::dpi(WindowId window) {
  const UINT dpi = GetDpiForWindow(handle_of(window));
  // GetDpiForWindow gives 0 for an invalid window; 96 is the 100% scale.
  return dpi == 0 ? 96 : dpi;
}

ui::PixelRect LayeredWindowSystem::work_area_near(ui::PixelPoint point) {
  HMONITOR monitor = MonitorFromPoint(POINT{point.x, point.y}, MONITOR_DEFAULTTONEAREST);
  MONITORINFO info = {};
  info.cbSize = sizeof info;
  if (!monitor || !GetMonitorInfoW(monitor, &info)) return {};
  return {info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom};
}

void LayeredWindowSystem::set_title(WindowId window, std::string_view utf8) {
  // A text that is not UTF-8 gives an empty title rather than a garbled one.
  std::wstring title;
  if (core::is_valid_utf8(utf8)) title = core::wide(utf8);
  SetWindowTextW(handle_of(window), title.c_str());
}

void LayeredWindowSystem::set_timer(WindowId window, std::uint32_t ms) {
  // The same id on the same window replaces a running timer, so a second call restarts the wait.
  SetTimer(handle_of(window), kTimerId, ms, nullptr);
}

void LayeredWindowSystem::kill_timer(WindowId window) { KillTimer(handle_of(window), kTimerId); }

void LayeredWindowSystem::show(WindowId window) {
  SetWindowPos(handle_of(window), HWND_TOPMOST, 0, 0, 0, 0,
               SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void LayeredWindowSystem::hide(WindowId window) { ShowWindow(handle_of(window), SW_HIDE); }

void LayeredWindowSystem::present(WindowId window, ui::Renderer& surface, ui::PixelPoint position,
                                  std::uint8_t alpha) {
  // A window's Direct2D renderer draws into a DIB of its own; an offscreen
  // one has none.
  if (const auto* d2d = dynamic_cast<const ui::D2DRenderer*>(&surface); d2d && d2d->surface().exists()) {
    ui::present_layered(d2d->surface(), handle_of(window), position, alpha);
    return;
  }
  // Any other renderer: its pixels through a DIB of the window's own.
  const ui::PixelView px = surface.pixels();
  if (px.empty()) return;
  std::unique_ptr<ui::DibSurface>& copy = copies_[window];
  if (!copy) copy = std::make_unique<ui::DibSurface>();
  if (!copy->ensure(px.width, px.height)) return;
  // Completes batched GDI calls before the bitmap's memory is written directly.
  GdiFlush();
  // One copy for the whole picture, which needs both buffers to hold rows of exactly width * 4
  // bytes with no padding.
  std::memcpy(copy->pixels().data, px.data, size_t(px.width) * size_t(px.height) * 4);
  ui::present_layered(*copy, handle_of(window), position, alpha);
}

void LayeredWindowSystem::post(WindowId window, AppMessage message, std::uint64_t wparam) {
  // The enum's numbers must match the message constants in the header (kRowCentreMessage is WM_APP
  // + 1), since handle() switches on those.
  PostMessageW(handle_of(window), WM_APP + UINT(message), WPARAM(wparam), 0);
}

}  // namespace kiv::candidate
