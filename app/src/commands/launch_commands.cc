/*
 * Turns the process's own arguments into the launch options the page receives as JSON.
 */
#include "app/src/commands/launch_commands.h"

#include <span>

#include "app/src/shell/launch_options.h"

namespace kiv::app {

Reply launch_options_command(CommandContext& ctx) {
  std::span<const std::string> args = ctx.app().args();
  // Drops the program name; subspan(1) of an empty span would be undefined.
  if (!args.empty()) args = args.subspan(1);
  return launch_options_to_json(parse_launch_options(args));
}

}  // namespace kiv::app
