// What the browser window needs of the platform: the browser to start, the
// work area to centre on, the system's colour scheme, and starting, raising
// and stopping the browser. Linux (browser_platform_posix.cc): Chromium or
// KIV_BROWSER, X11 for the work area and raising, the browser's process
// group. Windows (win32/browser_platform_win32.cc): Edge or the default
// browser (browser_choice.h), the monitor under the cursor, the top-level
// windows of the browser's process. The forwarding page goes in the runtime
// folder (app/src/shell/runtime_folder.h) on both.
//
// Any thread; the exit watch runs on a thread of its own.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/src/window/browser_choice.h"
#include "app/src/window/chromium_launcher.h"
#include "app/src/window/window_place.h"
#include "core/src/base/result.h"
#include "core/src/platform/process_runner.h"
#include "core/src/platform/user_folder.h"

namespace kiv::app {

// The browser of this platform. Linux: KIV_BROWSER or "chromium", in app
// mode.
BrowserChoice find_browser(const core::EnvLookup& env);

// The launch of `choice` as this platform starts it (Linux: the window's
// X11 class, and no sandbox for root).
BrowserLaunch launch_for(const BrowserChoice& choice);

// What a person can do when no browser could be started.
std::string_view browser_advice();

// The work area of the monitor under the mouse pointer, when the platform
// can tell it.
std::optional<WorkArea> work_area_under_pointer();

// Whether the system asks programs for a dark colour scheme. Linux: never
// known here, so false.
bool system_prefers_dark();

// Starts `argv` (its program searched for when it is a bare name) and
// watches it: `on_exit` runs with its exit status once it has ended.
core::Result<core::ProcessId> start_browser(const std::vector<std::string>& argv, std::function<void(int)> on_exit);

// Brings the browser's windows to the front; false when none was found.
bool raise_browser(core::ProcessId browser);

// Asks the browser to close (on Linux its whole process group, on Windows
// its windows, then the process itself if it stays).
void stop_browser(core::ProcessId browser);

}  // namespace kiv::app
