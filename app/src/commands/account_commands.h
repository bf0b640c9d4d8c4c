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

#include <array>

#include "app/src/commands/command.h"

namespace kiv::app {

Reply broadcast_poll(CommandContext& ctx);
Reply broadcast_dismiss(CommandContext& ctx);
Reply account_profile(CommandContext& ctx);
Reply account_event(CommandContext& ctx);
Reply account_refresh(CommandContext& ctx);
Reply sign_in(CommandContext& ctx);
Reply sign_out(CommandContext& ctx);

// The family's commands: the page's name, how it runs, the body.
inline constexpr std::array kAccountCommands{
    Command{"broadcast_poll", Runs::kPoolTask, &broadcast_poll},
    Command{"broadcast_dismiss", Runs::kImmediate, &broadcast_dismiss},
    Command{"account_profile", Runs::kImmediate, &account_profile},
    Command{"account_event", Runs::kImmediate, &account_event},
    Command{"account_refresh", Runs::kPoolTask, &account_refresh},
    Command{"sign_in", Runs::kImmediate, &sign_in},
    Command{"sign_out", Runs::kImmediate, &sign_out},
};

}  // namespace kiv::app
