// The start-up command: `launch_options` answers what this process's own
// command line asks the window to show (later starts reach the page through
// the event "navigate" instead).
#pragma once

#include "app/src/commands/command_bodies.h"

namespace kiv::app {

Reply launch_options_command(CommandContext& ctx);

void add_launch_commands(CommandBodies& bodies);

}  // namespace kiv::app
