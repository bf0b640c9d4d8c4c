// What the pop-up windows need of the window system, in their own terms:
// a topmost pop-up that never takes the focus, its DPI, the work area of
// the monitor near a point, its title, one timer, showing and hiding,
// presenting a frame at a position and constant alpha, posting a message
// from any thread, and the module pin that keeps the library loaded while a
// window is on screen.
//
// Implementations: LayeredWindowSystem (win32/, layered windows),
// X11WindowSystem (x11/, an override-redirect window for the Linux hosts)
// and HeadlessWindowSystem (tests and snapshots). Every call but post comes
// from the UI thread that created the window; the window system calls the
// window's WindowEvents on that thread.
#pragma once

#include <cstdint>
#include <string_view>

#include "ui/src/geometry.h"
#include "ui/src/glyph_source.h"
#include "ui/src/renderer.h"

namespace kiv::candidate {

// An opaque window handle, the same value the glyph source tells when
// glyphs are ready. kNoWindow: creation failed.
using WindowId = ui::Waiter;
inline constexpr WindowId kNoWindow = ui::kNoWaiter;

enum class Popup : std::uint8_t { kCandidates, kPanel };

// The private messages of the pop-ups.
enum class AppMessage : std::uint32_t {
  kRowCentre = 1,       // where row `wparam` is on the window, for outside tools
  kClipboardReady = 2,  // the clipboard history was read
  kGlyphsReady = 3,     // emoji or pictures asked for are rendered
};

// The window procedure of both pop-ups, as methods.
class WindowEvents {
 public:
  virtual ~WindowEvents() = default;
  virtual void on_timer(Popup popup) = 0;
  // A left-button press at a point in window pixels.
  virtual void on_click(Popup popup, ui::PixelPoint point) = 0;
  // A wheel turn of `delta` (120 a notch, positive away from the user);
  // false when the window leaves it to the system.
  virtual bool on_wheel(Popup popup, int delta) = 0;
  virtual std::int64_t on_app(Popup popup, AppMessage message, std::uint64_t wparam) = 0;
};

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;
  // A hidden pop-up whose events go to `events`, which outlives it.
  virtual WindowId create_popup(Popup popup, WindowEvents& events) = 0;
  virtual std::uint32_t dpi(WindowId window) = 0;
  // The work area of the monitor that holds the point, or the nearest one.
  virtual ui::PixelRect work_area_near(ui::PixelPoint point) = 0;
  virtual void set_title(WindowId window, std::string_view utf8) = 0;
  // The window's one timer at `ms` milliseconds (replacing its interval),
  // or none.
  virtual void set_timer(WindowId window, std::uint32_t ms) = 0;
  virtual void kill_timer(WindowId window) = 0;
  // Shows it topmost without activating it.
  virtual void show(WindowId window) = 0;
  virtual void hide(WindowId window) = 0;
  // The renderer's surface on screen with the window's top-left at
  // `position`, under a constant alpha over the pixels' own.
  virtual void present(WindowId window, ui::Renderer& surface, ui::PixelPoint position,
                       std::uint8_t alpha) = 0;
  // From any thread: `message` reaches the window's on_app on its thread.
  virtual void post(WindowId window, AppMessage message, std::uint64_t wparam) = 0;
  // One unit each of the library's live objects, while a window shows.
  virtual void hold_module() = 0;
  virtual void release_module() = 0;
};

}  // namespace kiv::candidate
