// The on-screen keyboard's port to Windows: the window class
// KivOnscreenKeyboard, a topmost window that a click never activates
// (WS_EX_NOACTIVATE, MA_NOACTIVATE), per-monitor DPI awareness (v2), GDI
// painting into a back buffer copied with one BitBlt, SendInput for the
// keys.
//
// Mends of the adapter: the work area falls back to the primary monitor
// when it cannot be read (an all-zero area would put the default corner
// off the screen); a minimized window has no corner to save (Windows parks
// it near -32000, and the next start would forget the real place); the
// frame is sized for the window's own DPI (AdjustWindowRectExForDpi), so
// the client area is the board's size on any monitor.
//
// The window procedure reaches this object through the window's user data,
// set right after CreateWindowExW; the messages of creation itself go to
// DefWindowProcW. UI thread only; owns the window.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "osk/src/platform.h"
#include "sdk/win32/windows_prelude.h"

namespace kiv::osk {

class Win32Platform : public OskPlatform {
 public:
  Win32Platform() = default;
  Win32Platform(const Win32Platform&) = delete;
  Win32Platform& operator=(const Win32Platform&) = delete;

  bool show_running_board() override;
  void set_dpi_awareness() override;
  bool create_window(ClickController& controller) override;
  uint32_t window_dpi() override;
  ui::PixelSize outer_size(ui::PixelSize client) override;
  ui::PixelRect work_area() override;
  void place(ui::PixelPoint corner, ui::PixelSize size) override;
  void show() override;
  ui::PixelPoint client_to_screen(ui::PixelPoint client) override;
  void run_message_loop() override;

  void capture() override;
  void release_capture() override;
  void invalidate() override;
  void send_input(std::span<const InputRecord> records) override;
  void set_window_rect(const ui::PixelRect& rect) override;
  std::optional<ui::PixelPoint> window_corner() override;
  void destroy_window() override;
  void quit() override;

  // The UTF-16 value as WTF-8, so an unpaired surrogate stays visible.
  std::optional<std::string> environment(std::string_view name) override;

 private:
  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
  void paint();

  HWND window_ = nullptr;
  ClickController* controller_ = nullptr;
};

}  // namespace kiv::osk
