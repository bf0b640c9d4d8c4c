// What the X11 port decides about the desktop, apart from the calls that
// read it: the display's dots per inch, the work area and when a move of
// the window has ended.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "ui/src/geometry.h"

namespace kiv::osk {

// Xft.dpi from the text of the root's RESOURCE_MANAGER property (null when
// it has none), rounded to a whole number; 96 without a usable value.
uint32_t dpi_from_resources(const char* resource_manager);

// The work area: the window manager's _NET_WORKAREA for the current
// desktop cut to the primary output; the primary output (or the whole
// screen without one) when there is no work area or it misses the output.
// Never all zero for a screen that has pixels, so the default corner of a
// board always lies on the screen.
ui::PixelRect choose_work_area(std::optional<ui::PixelRect> net_workarea,
                               std::optional<ui::PixelRect> primary_output, ui::PixelSize screen);

// Tells the end of a user's move from the stream of ConfigureNotify events:
// the window's corner has to rest for kQuiet before the move counts as
// ended. The corner that the program gave the window itself (at start, on
// a change of scale) is not a move. Times come from the caller, so tests
// drive the clock. UI thread only.
class MoveDebouncer {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kQuiet{300};

  // The program places the window at `corner`.
  void placed(ui::PixelPoint corner);
  // The window's corner as a ConfigureNotify finds it.
  void configured(ui::PixelPoint corner, Clock::time_point now);
  // True once when the last move has rested for kQuiet.
  bool take_ended(Clock::time_point now);
  // How long until a move in progress ends; none when there is none.
  std::optional<Clock::duration> time_left(Clock::time_point now) const;

 private:
  std::optional<ui::PixelPoint> expected_;
  std::optional<ui::PixelPoint> last_;
  std::optional<Clock::time_point> deadline_;
};

}  // namespace kiv::osk
