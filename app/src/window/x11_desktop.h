// Bringing the browser's window forward on an X display: the top-level
// windows whose _NET_WM_PID is the browser's process are mapped and
// raised, and the window manager (when there is one) is asked to activate
// them. Wayland has no such request; there the call finds nothing. Any
// thread; each call opens its own connection to the display.
#pragma once

#include <sys/types.h>

namespace kiv::app {

// False when there is no display or no window of that process.
bool raise_x11_windows(pid_t pid);

}  // namespace kiv::app
