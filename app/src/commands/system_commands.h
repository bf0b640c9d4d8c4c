// The system commands: `about`, `open_credits`, `open_keyboard_settings`,
// `open_font_settings`, `open_onscreen_keyboard`, `keyboard_enabled`, and
// "Check my PC" (`pc_check`, `pc_repair`, `pc_report`). None takes
// arguments; keys a call carries are ignored. They reach Windows through
// the state's SystemAccess; without one they answer that this part is not
// built in.
#pragma once

#include <string>
#include <string_view>

#include "app/src/commands/command_bodies.h"

namespace kiv::app {

void add_system_commands(CommandBodies& bodies);

// The first name `about` shows for a display name: its first word when the
// name holds a space, else the single word only when it begins with an
// upper-case letter; otherwise "".
std::string first_name(std::string_view display_name);

}  // namespace kiv::app
