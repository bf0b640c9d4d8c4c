// The settings window as a browser window: the loopback bridge, opened by a
// Chromium-family browser in app mode on Kiv's own profile under the data
// folder (Chromium on Linux; Microsoft Edge, or else a Chromium-family
// default browser, on Windows), centred on the work area under the pointer
// and painted in the stored theme's colour until the page draws. The shell
// it gives ends its loop when the browser's process ends, and closes the
// browser when its loop ends for another reason.
//
// A default browser of another family opens the page as an ordinary page
// of its own, with no process of the window's to watch: the window has
// gone once no page of it has listened to the program's events for a
// minute (PageLife).
//
// Owned by the program's composition root, like any host shell.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>

#include "app/src/shell/window_shell.h"
#include "app/src/window/bridge_shell.h"
#include "core/src/platform/user_folder.h"

namespace kiv::app {

struct BrowserWindowPlace {
  std::filesystem::path data_folder;  // holds the browser profile and settings.json
  core::EnvLookup env;                // KIV_BROWSER, the runtime folder
};

core::Result<std::unique_ptr<HostShell>> open_browser_window(BridgeConfig config, const BrowserWindowPlace& place);

// The settings as the window opens: `base` in the theme settings.json of
// the data folder asks for ("system" follows the system's scheme, which
// `system_dark` tells).
WindowSettings window_in_stored_theme(WindowSettings base, const std::filesystem::path& data_folder, bool system_dark);

// Whether a window whose page lives in the user's own browser has gone:
// told the number of open event streams now and then, it answers true once
// none has been open for kGone, counted from the last look that found one,
// or from the launch. Times come from the caller, so tests give them.
class PageLife {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds kGone{60};

  explicit PageLife(Clock::time_point launched) : last_seen_(launched) {}
  bool gone(size_t open_streams, Clock::time_point now);

 private:
  Clock::time_point last_seen_;
};

}  // namespace kiv::app
