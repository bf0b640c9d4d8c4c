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

#include "app/src/commands/command_bodies.h"

namespace kiv::app {

Reply check_update(CommandContext& ctx);
Reply restart_to_update(CommandContext& ctx);

void add_update_commands(CommandBodies& bodies);

}  // namespace kiv::app
