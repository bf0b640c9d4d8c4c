// This platform's desktop for the page's shell operations. Linux: zenity,
// notify-send and xdg-open (linux_desktop.h). Windows
// (win32/windows_desktop.cc): task dialogs with the page's own button
// labels, the common item dialogs to open and save files, balloons of a
// notification-area icon of their own, and ShellExecuteEx. The desktop
// lives as long as the process; any thread may use it.
#pragma once

#include "app/src/window/shell_operations.h"

namespace kiv::app {

ShellDesktop system_desktop();

}  // namespace kiv::app
