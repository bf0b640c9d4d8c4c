// The browser window's X display: bringing the browser's windows forward
// (the top-level windows whose _NET_WM_PID is the browser's process are
// mapped and raised, and the window manager, when there is one, is asked
// to activate them) and the work area under the pointer. Wayland has no
// such requests; there the calls find nothing. Any thread; each call opens
// its own connection to the display.
#pragma once

#include <sys/types.h>

#include <optional>

#include "app/src/window/window_place.h"

namespace kiv::app {

// False when there is no display or no window of that process.
bool raise_x11_windows(pid_t pid);

// The RandR monitor under the pointer (the first without one under it, the
// whole screen without RandR's list), cut to the window manager's work
// area for the current desktop when it names one that meets the monitor.
// Scale 1: the browser's pixels are the display's. None without a display.
std::optional<WorkArea> x11_work_area_under_pointer();

}  // namespace kiv::app
