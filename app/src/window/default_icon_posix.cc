/*
 * Answers with no icon at once; there is nothing to load.
 */
#include "app/src/window/default_icon.h"

namespace kiv::app {

std::optional<WindowIcon> default_window_icon() { return std::nullopt; }

}  // namespace kiv::app
