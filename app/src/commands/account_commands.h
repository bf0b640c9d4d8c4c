// The account and announcement commands of the page:
//
//   broadcast_poll     pool task  the current announcement, or null; never an error
//   broadcast_dismiss  immediate  {id: text}: the id joins the dismissed ones; null
//   account_profile    immediate  the stored Profile, or null
//   account_event      immediate  the last sign-in's outcome, handed out once, or null
//   account_refresh    pool task  the Profile from the site, or null
//   sign_in            immediate  {signup: boolean}: opens the start page; null
//   sign_out           immediate  removes the account files; null
//
// A wrong argument is the argument error and changes nothing.
#pragma once

#include "app/src/commands/command_bodies.h"

namespace kiv::app {

Reply broadcast_poll(CommandContext& ctx);
Reply broadcast_dismiss(CommandContext& ctx);
Reply account_profile(CommandContext& ctx);
Reply account_event(CommandContext& ctx);
Reply account_refresh(CommandContext& ctx);
Reply sign_in(CommandContext& ctx);
Reply sign_out(CommandContext& ctx);

void add_account_commands(CommandBodies& bodies);

}  // namespace kiv::app
