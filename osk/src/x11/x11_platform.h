// The on-screen keyboard's port to X11: a top-level window that never takes
// the focus, painted with ui's cairo renderer and pango engine
// (ui_painter.h), its clicks sent with XTest.
//
// The window: WM_CLASS "KivOnscreenKeyboard", _NET_WM_NAME the caption,
// WM_HINTS input False and no WM_TAKE_FOCUS, so neither the window manager
// nor a click gives it the focus; _NET_WM_STATE_ABOVE; equal minimum and
// maximum size; WM_DELETE_WINDOW as its close. No background, so the
// server never erases it: each paint copies the whole board at once.
//
// The button-1 press and release go to the controller (the press's
// implicit grab is the capture, so a release may lie outside, at negative
// points); a ConfigureNotify that moves the window, once the corner has
// rested (MoveDebouncer), is the end of a user's move; WM_DELETE_WINDOW is
// the close; Expose repaints in full.
//
// Without a display every role does nothing and create_window fails. X
// errors are not fatal: a failed request leaves things as they were, like
// a failed Windows call. Used on the UI thread; owns the connection and the
// window.
#pragma once

#include <optional>
#include <span>

// The project's headers come before Xlib's, whose macros (Status, None,
// Bool) would otherwise rewrite them: ui's first, since the sender's header
// brings Xlib's.
#include "ui/src/cairo/cairo_renderer.h"
#include "ui/src/cairo/pango_text_engine.h"
#include "osk/src/platform.h"
#include "osk/src/x11/desktop.h"
#include "osk/src/x11/xtest_sender.h"

#include <X11/Xlib.h>

#include "osk/src/x11/x11_handles.h"

namespace kiv::osk {

class X11Platform : public OskPlatform {
 public:
  // Connects to the display that DISPLAY names.
  X11Platform();
  ~X11Platform() override;
  X11Platform(const X11Platform&) = delete;
  X11Platform& operator=(const X11Platform&) = delete;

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

 private:
  struct Atoms;
  struct Frame {
    int32_t left = 0, right = 0, top = 0, bottom = 0;
  };

  Display* display() const { return display_.get(); }
  Window root() const;
  Window find_board();
  Frame frame();
  void move_resize(ui::PixelPoint corner, ui::PixelSize outer);
  // Handles one event; only the window's own matter, and MappingNotify.
  void dispatch(XEvent& event);
  // Waits for and handles events until `done` or the deadline.
  template <class Done>
  void handle_events(Done done, std::optional<MoveDebouncer::Clock::time_point> deadline);
  void paint();

  DisplayHandle display_;
  std::unique_ptr<Atoms> atoms_;
  Window window_ = 0;
  ClickController* controller_ = nullptr;
  ui::PixelSize client_{0, 0};
  bool needs_paint_ = false;
  bool painted_ = false;
  bool quit_ = false;
  MoveDebouncer moves_;
  std::optional<XTestSender> sender_;
  // The board's picture, copied to the window at each paint; without fonts
  // the keys are drawn without their labels.
  ui::CairoRenderer renderer_;
  std::unique_ptr<ui::PangoTextEngine> text_;
};

}  // namespace kiv::osk
