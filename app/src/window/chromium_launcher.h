// The browser that shows the companion window, as a command line: a
// Chromium-family browser (Debian's `chromium` on Linux, Microsoft Edge on
// Windows, or the program KIV_BROWSER names) in app mode, one window at the
// window's size and place, on Kiv's own browser profile (local storage
// lives there) under the data folder. A browser of another family gets the
// address alone and opens it as it opens any page.
//
// The launch key must not show in the browser's command line, which every
// local user can read: the browser is pointed at a small forwarding page in
// the user's private runtime folder that sends it on to the launch address,
// and the bridge spends the key on first use. The forwarding page is
// painted in the window's background colour, so the window shows that
// colour, not white, until the page draws.
//
// Plain functions; any thread. Starting the browser is the platform's
// (browser_platform.h).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/src/window/window_place.h"
#include "app/src/window/window_settings.h"
#include "core/src/platform/user_folder.h"

namespace kiv::app {

struct BrowserLaunch {
  std::string program = "chromium";
  bool app_mode = true;           // a Chromium-family browser
  std::filesystem::path profile;  // the browser profile folder
  std::string address;            // what the window opens
  WindowSettings window;
  std::optional<WindowBounds> bounds;  // centred on the work area, when known
  std::optional<std::string> window_class;  // the X11 class of the window
  bool as_root = false;  // Chromium's sandbox refuses root without --no-sandbox
};

// The browser profile of a data folder.
std::filesystem::path browser_profile(const std::filesystem::path& data_folder);

// The browser program on Linux: KIV_BROWSER when set, else "chromium".
std::string browser_program(const core::EnvLookup& env);

// The whole command line, the program first.
std::vector<std::string> browser_args(const BrowserLaunch& launch);

// The forwarding page's text, for `launch_address`, in the colour the
// window shows before its page has drawn.
std::string forwarding_page(const std::string& launch_address, const WindowSettings& window = {});

// The file address of an absolute path ("/run/a b.html" or
// "C:\Users\a b.html"), its bytes percent-encoded where an address needs it.
std::string file_address(std::string_view path);

}  // namespace kiv::app
