// The window's behaviour between messages: what a press, a release, a
// change of dots per inch, the end of a move, a close and the destruction
// do, as effects that the adapter performs in order (with `perform`, see
// platform.h), and what a paint draws.
//
// A key is sent only by a complete click: the left button goes down over it
// and comes up over the same key; movement in between is not followed. Each
// handler takes its access to the window state and gives it back before it
// returns, so the adapter performs the effects with no access held, and a
// message that one of them brings back into the window procedure finds the
// state free.
//
// Messages an adapter answers without the controller: mouse activation
// answers "no activate" (MA_NOACTIVATE, 3) and lets the click through;
// erasing the background draws nothing and answers 1; everything not listed
// here goes to the system's default handling (double clicks never arrive:
// the class asks for none, so a second click is another press and release).
//
// Used on the UI thread only. It borrows the cell, which outlives it.
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

#include "ui/src/geometry.h"
#include "osk/src/input.h"
#include "osk/src/paint.h"
#include "osk/src/state.h"

namespace kiv::osk {

struct Capture {        // capture the mouse for the window
  bool operator==(const Capture&) const = default;
};
struct ReleaseCapture {
  bool operator==(const ReleaseCapture&) const = default;
};
struct Invalidate {     // the whole client area, without erasing
  bool operator==(const Invalidate&) const = default;
};
struct Send {           // one batch to the focused application
  std::vector<InputRecord> records;
  bool operator==(const Send&) const = default;
};
struct SetRect {        // the window's outer rectangle, z-order and activation unchanged
  ui::PixelRect rect;
  bool operator==(const SetRect&) const = default;
};
struct Save {           // write the window's corner to the position file
  bool operator==(const Save&) const = default;
};
struct Destroy {        // destroy the window
  bool operator==(const Destroy&) const = default;
};
struct Quit {           // end the message loop; the exit status stays 0
  bool operator==(const Quit&) const = default;
};

using Effect = std::variant<Capture, ReleaseCapture, Invalidate, Send, SetRect, Save, Destroy, Quit>;
using Effects = std::vector<Effect>;

class ClickController {
 public:
  explicit ClickController(OskStateCell& cell) : cell_(cell) {}

  // Left button down at a client point in device pixels: the key under it
  // becomes the pressed key (none over a gap); capture, repaint.
  Effects button_down(ui::PixelPoint client);
  // Left button up: release the capture, clear the pressed key, repaint,
  // and send the pressed key when the release point is on it too.
  Effects button_up(ui::PixelPoint client);
  // A new dots per inch (the low word of WM_DPICHANGED's wParam) and the
  // rectangle the system suggests: the scale changes, the pressed key
  // stays, the window takes exactly that rectangle and is repainted.
  Effects dpi_changed(uint32_t dpi, const ui::PixelRect& suggested);
  // The user has finished moving the window.
  Effects exit_size_move();
  // A close request: save the position, then destroy the window.
  Effects close();
  // The window is destroyed: end the message loop.
  Effects destroyed();

  // The whole board for a client area of `client` device pixels.
  PaintPlan paint(ui::PixelSize client);

 private:
  OskStateCell& cell_;
};

}  // namespace kiv::osk
