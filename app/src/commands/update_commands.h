// The update commands of the page:
//
//   check_update       pool task  {manual?: boolean}: the UpdateStatus of a
//                                 newer release, or null; a manual check's
//                                 failure is its text for the user
//   restart_to_update  pool task  asks for the installation of the staged
//                                 update and waits for the installer's
//                                 start; null, and then the program ends
//
// An automatic check that starts a background download answers at once;
// the download later sends the page the event `update` with its status.
// A `manual` that is neither a boolean nor null is the argument error, and
// nothing is fetched.
#pragma once

#include <array>

#include "app/src/commands/command.h"

namespace kiv::app {

Reply check_update(CommandContext& ctx);
Reply restart_to_update(CommandContext& ctx);

// The family's commands: the page's name, how it runs, the body.
inline constexpr std::array kUpdateCommands{
    Command{"check_update", Runs::kPoolTask, &check_update},
    Command{"restart_to_update", Runs::kPoolTask, &restart_to_update},
};

}  // namespace kiv::app
