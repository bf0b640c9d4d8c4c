// Where the companion window opens: centred on the work area (the screen
// without the task bar or panels) of the monitor under the mouse pointer,
// at the window's size, made smaller where the work area is smaller. The
// browser takes sizes and places in its own pixels (device-independent:
// the monitor's pixels divided by its scale). Plain values; any thread.
#pragma once

#include <optional>

namespace kiv::app {

// A monitor's work area in its pixels, and its scale (1.5 at 144 dpi).
struct WorkArea {
  long x = 0, y = 0, width = 0, height = 0;
  double scale = 1;
};

// In the browser's pixels.
struct WindowBounds {
  long x = 0, y = 0, width = 0, height = 0;
  bool operator==(const WindowBounds&) const = default;
};

// None for an empty work area or a scale that is not positive.
std::optional<WindowBounds> centred_window(const WorkArea& work, double width, double height);

}  // namespace kiv::app
