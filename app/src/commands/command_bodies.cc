#include "app/src/commands/command_bodies.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/src/commands/account_commands.h"
#include "app/src/commands/clipboard_commands.h"
#include "app/src/commands/dictation_commands.h"
#include "app/src/commands/engine_commands.h"
#include "app/src/commands/font_commands.h"
#include "app/src/commands/history_commands.h"
#include "app/src/commands/launch_commands.h"
#include "app/src/commands/settings_commands.h"
#include "app/src/commands/spell_commands.h"
#include "app/src/commands/word_commands.h"
#include "app/src/commands/system_commands.h"
#include "app/src/commands/update_commands.h"

namespace kiv::app {

CommandBodies::CommandBodies() { bodies_.fill(&not_built); }

void CommandBodies::set(std::string_view name, CommandBody body) {
  const std::optional<size_t> index = find_command(name);
  if (!index || body == nullptr) {
    std::fprintf(stderr, "kiv: no command `%.*s` in the command table\n", static_cast<int>(name.size()),
                 name.data());
    std::abort();
  }
  bodies_[*index] = body;
}

bool CommandBodies::built(std::string_view name) const {
  const std::optional<size_t> index = find_command(name);
  return index && bodies_[*index] != &not_built;
}

Reply not_built(CommandContext& ctx) {
  return core::Error::invalid("Kiv can't do `" + ctx.name() + "` yet: that part of the program isn't built in.");
}

CommandBodies all_command_bodies() {
  CommandBodies bodies;
  add_account_commands(bodies);
  add_clipboard_commands(bodies);
  add_dictation_commands(bodies);
  add_engine_commands(bodies);
  add_font_commands(bodies);
  add_history_commands(bodies);
  add_launch_commands(bodies);
  add_settings_commands(bodies);
  add_spell_commands(bodies);
  add_word_commands(bodies);
  add_system_commands(bodies);
  add_update_commands(bodies);
  return bodies;
}

}  // namespace kiv::app
