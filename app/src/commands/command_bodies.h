// The bodies of the table's commands, attached family by family.
//
// Adding a family: write `foo_commands.h/.cc` in this folder with the
// bodies (CommandBody, command.h) and one `add_foo_commands(CommandBodies&)`
// that sets each of them by its table name; call it from
// all_command_bodies() (command_bodies.cc). The table's names and classes
// stay as they are. A name without a body answers that this part of Kiv is
// not built in.
#pragma once

#include <array>
#include <string_view>

#include "app/src/commands/command.h"
#include "app/src/commands/command_table.h"

namespace kiv::app {

class CommandBodies {
 public:
  CommandBodies();

  // Attaches `body` to a name of the table. A name outside the table is a
  // programming error and aborts, so a misspelt name fails every test.
  void set(std::string_view name, CommandBody body);
  CommandBody at(size_t index) const { return bodies_[index]; }
  bool built(std::string_view name) const;

 private:
  std::array<CommandBody, kCommandCount> bodies_;
};

// The answer of a name whose family is not built into this program.
Reply not_built(CommandContext& ctx);

// Every family built into the program.
CommandBodies all_command_bodies();

}  // namespace kiv::app
