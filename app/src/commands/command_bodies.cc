/*
 * Keeps one function pointer per row of the command table, at the row's own index, so an index
 * from find_command also selects the body.
 */
#include "app/src/commands/command_bodies.h"

#include <cstdio>
#include <cstdlib>

namespace kiv::app {

CommandBodies::CommandBodies() : bodies_(kCommandCount, &not_built) {}

void CommandBodies::set(std::string_view name, CommandBody body) {
  const std::optional<size_t> index = find_command(name);
  if (!index || body == nullptr) {
    std::fprintf(stderr, "kiv: no command `%.*s` in the command table\n", static_cast<int>(name.size()),
                 name.data());
    std::abort();
  }
  bodies_[*index] = body;
}

// A name outside the table counts as not built here, whereas set() aborts on it.
bool CommandBodies::built(std::string_view name) const {
  const std::optional<size_t> index = find_command(name);
  return index && bodies_[*index] != &not_built;
}

CommandBodies all_command_bodies() {
  CommandBodies bodies;
  for (const Command& command : command_table()) bodies.set(command.name, command.body);
  return bodies;
}

}  // namespace kiv::app
