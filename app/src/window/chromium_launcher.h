// Showing the page in Chromium on Linux: Debian's `chromium` (found in PATH,
// or the program that KIV_BROWSER names) in app mode, one window at the
// window's size, on Kiv's own browser profile (local storage lives there)
// under the data folder.
//
// The launch key must not show in the browser's command line, which every
// local user can read: the browser is pointed at a small page in the
// user's private runtime folder that forwards it to the launch address, and
// the bridge spends the key on first use.
//
// Any thread; the watcher thread reports the browser's end.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/src/window/window_settings.h"
#include "core/src/base/result.h"
#include "core/src/platform/user_folder.h"

namespace kiv::app {

struct BrowserLaunch {
  std::string program = "chromium";
  std::filesystem::path profile;  // the browser profile folder
  std::string address;            // what the window opens
  WindowSettings window;
  bool as_root = false;  // Chromium's sandbox refuses root without --no-sandbox
};

// The browser profile of a data folder.
std::filesystem::path browser_profile(const std::filesystem::path& data_folder);

// The browser program: KIV_BROWSER when set, else "chromium".
std::string browser_program(const core::EnvLookup& env);

std::vector<std::string> chromium_args(const BrowserLaunch& launch);

// The forwarding page's text, for `launch_address`.
std::string forwarding_page(const std::string& launch_address);

// Writes the forwarding page into `folder` (readable by this user only)
// and gives its file address.
core::Result<std::filesystem::path> write_forwarding_page(const std::filesystem::path& folder,
                                                          const std::string& launch_address);

// Starts the browser; `on_exit` runs on a thread of its own when it ends.
// Gives its process id (the leader of its process group).
core::Result<pid_t> start_browser(const BrowserLaunch& launch, std::function<void(int)> on_exit);

// Ends the browser's whole process group.
void stop_browser(pid_t browser);

}  // namespace kiv::app
