// The command table: every family's table (the end of each
// `*_commands.h`) joined, in one fixed order, into the page's command names
// and how each runs. Its size and the shortest and longest name are
// derived from the families' tables (command_table.cc checks at build time
// that no name is given twice; all_command_bodies aborts on a row without
// a body).
//
// Adding a command: a row in its family's table, with its body beside it.
// Adding a family: its `foo_commands.h/.cc` ending in `kFooCommands`,
// joined in command_table.cc.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "app/src/commands/command.h"

namespace kiv::app {

extern const size_t kCommandCount;
// The lengths of the shortest and the longest name.
extern const size_t kShortestName;
extern const size_t kLongestName;

std::span<const Command> command_table();

// The name's index in the table: an exact, case-sensitive match. A name
// shorter or longer than every name of the table is unknown without a
// comparison.
std::optional<size_t> find_command(std::string_view name);

}  // namespace kiv::app
