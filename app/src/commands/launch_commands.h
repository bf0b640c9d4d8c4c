// The start-up command: `launch_options` answers what this process's own
// command line asks the window to show (later starts reach the page through
// the event "navigate" instead).
#pragma once

#include <array>

#include "app/src/commands/command.h"

namespace kiv::app {

Reply launch_options_command(CommandContext& ctx);

// The family's commands: the page's name, how it runs, the body.
inline constexpr std::array kLaunchCommands{
    Command{"launch_options", Runs::kImmediate, &launch_options_command},
};

}  // namespace kiv::app
