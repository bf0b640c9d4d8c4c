// The bodies the dispatcher runs, one per name of the command table: the
// table's own (all_command_bodies), or for the dispatcher's tests any body
// set by name over ones that answer not_built.
#pragma once

#include <string_view>
#include <vector>

#include "app/src/commands/command.h"
#include "app/src/commands/command_table.h"

namespace kiv::app {

class CommandBodies {
 public:
  // Every name answers not_built.
  CommandBodies();

  // Attaches `body` to a name of the table. A name outside the table is a
  // programming error and aborts, so a misspelt name fails every test.
  void set(std::string_view name, CommandBody body);
  CommandBody at(size_t index) const { return bodies_[index]; }
  bool built(std::string_view name) const;

 private:
  std::vector<CommandBody> bodies_;
};

// The bodies of the families' tables.
CommandBodies all_command_bodies();

}  // namespace kiv::app
