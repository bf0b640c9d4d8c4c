// What the on-screen keyboard needs of the system: one port, named for its
// roles, implemented by each window adapter (X11 on Linux, win32/ on
// Windows) and by a recording fake in the tests. Every decision stays on this
// side; an adapter only translates and performs. Results of window calls
// are not examined: a failed call leaves things as they were, and the
// program goes on.
//
// Start-up calls the first group of roles in the order declared (see
// osk_main), reading the position file between work_area and place and the
// dump's variable before client_to_screen. While the loop runs, the adapter
// hands each message to the ClickController given to create_window and
// calls `perform` (perform.h) with the effects it returns, or draws the plan that
// ClickController::paint returns. The controller and the state it reads
// live until run_message_loop returns; no message may reach them after
// that. All calls come on the UI thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/src/base/result.h"
#include "osk/src/controller.h"
#include "ui/src/geometry.h"
#include "osk/src/input.h"

namespace kiv::osk {

inline constexpr std::string_view kWindowClass = "KivOnscreenKeyboard";
inline constexpr std::string_view kWindowCaption = "Kiv On-screen Keyboard";

class OskPlatform {
 public:
  virtual ~OskPlatform() = default;

  // Looks for a top-level window of class kWindowClass on this desktop.
  // Found: shows it in its normal size and place (restoring it when
  // minimized) without activating it or taking the focus, and returns true.
  // A failed search counts as none found.
  virtual bool show_running_board() = 0;
  // Per-monitor DPI awareness for the process, so every coordinate from
  // here on is in physical pixels. A failure is ignored.
  virtual void set_dpi_awareness() = 0;
  // Creates the window, hidden: class kWindowClass with the program's icon,
  // caption kWindowCaption; topmost; never activated by a click and never
  // given the focus; a taskbar button; caption, system menu and minimize
  // box, no sizing border, no maximize box; no class background. From here
  // on the window's messages go to `controller`. False when the window
  // cannot be made, after a line with the system's error code on standard
  // error; the program then ends with status 101.
  virtual bool create_window(ClickController& controller) = 0;
  // The window's dots per inch, untested (96 when the process is unaware).
  virtual uint32_t window_dpi() = 0;
  // The outer size of a window whose client area is `client` device pixels,
  // with the frame of the window's style; `client` when it cannot be found.
  virtual ui::PixelSize outer_size(ui::PixelSize client) = 0;
  // The primary monitor's work area (less task bars) in screen pixels; all
  // zero when it cannot be read.
  virtual ui::PixelRect work_area() = 0;
  // Gives the window its outer top-left corner and outer size, topmost,
  // without activating it.
  virtual void place(ui::PixelPoint corner, ui::PixelSize size) = 0;
  // Shows the window without activating it; returns after its first paint.
  virtual void show() = 0;
  // A point of the client area in screen coordinates.
  virtual ui::PixelPoint client_to_screen(ui::PixelPoint client) = 0;
  // Dispatches messages until `quit`.
  virtual void run_message_loop() = 0;

  // The effects of the ClickController, performed by `perform`.
  virtual void capture() = 0;
  virtual void release_capture() = 0;
  // The whole client area is painted again soon, without erasing.
  virtual void invalidate() = 0;
  // All records in one batch to the application with the keyboard focus.
  virtual void send_input(std::span<const InputRecord> records) = 0;
  // The window takes exactly this outer rectangle; z-order and activation
  // stay as they are.
  virtual void set_window_rect(const ui::PixelRect& rect) = 0;
  // The window's outer top-left corner in screen pixels; none when it
  // cannot be read.
  virtual std::optional<ui::PixelPoint> window_corner() = 0;
  // Destroys the window; the system then reports its destruction, which
  // the adapter hands to ClickController::destroyed.
  virtual void destroy_window() = 0;
  // Ends run_message_loop.
  virtual void quit() = 0;

  // Environment and files. The defaults use this process's environment and
  // the real file system; the fake records them.
  //
  // One variable's value, none when unset. A value that is not valid text
  // must come back as bytes that are not UTF-8 (on Windows: the UTF-16
  // value as WTF-8, so an unpaired surrogate stays visible), never mended.
  virtual std::optional<std::string> environment(std::string_view name);
  // A whole file, checked to be UTF-8.
  virtual core::Result<std::string> read_file(const std::filesystem::path& path);
  // Through a temporary sibling, creating the folder: never torn.
  virtual core::Status replace_file(const std::filesystem::path& path, std::string_view content);
  // Created, or emptied and rewritten in place; no folder is made.
  virtual core::Status write_file(const std::filesystem::path& path, std::string_view content);
};

}  // namespace kiv::osk
