// The settings window on a Linux desktop: the loopback bridge, opened in a
// Chromium app window on Kiv's own profile under the data folder. The shell
// it gives ends its loop when the browser window is closed, and closes the
// browser when its loop ends for another reason.
//
// Owned by the program's composition root, like any host shell.
#pragma once

#include <filesystem>
#include <memory>

#include "app/src/shell/window_shell.h"
#include "app/src/window/bridge_shell.h"
#include "core/src/platform/user_folder.h"

namespace kiv::app {

struct BrowserWindowPlace {
  std::filesystem::path data_folder;  // holds the browser profile
  core::EnvLookup env;                // KIV_BROWSER, the runtime folder
};

core::Result<std::unique_ptr<HostShell>> open_browser_window(BridgeConfig config, const BrowserWindowPlace& place);

}  // namespace kiv::app
