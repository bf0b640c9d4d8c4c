// The default window icon of the application context: on Windows the
// program's own icon group resource 32512 at the system's large-icon size,
// as RGBA rows. None when it cannot be loaded (a monochrome icon among the
// reasons) and on Linux, where the browser window shows the page's own
// icon; start-up goes on either way.
#pragma once

#include <optional>

#include "app/src/window/window_settings.h"

namespace kiv::app {

inline constexpr int kDefaultIconResource = 32512;

std::optional<WindowIcon> default_window_icon();

}  // namespace kiv::app
