/*
 * Answers the page's account and announcement commands by passing them to the Account and
 * BroadcastFeed that AppState points to. Each body first looks up its object, then reads any
 * argument, and only then acts, so a failed lookup or a wrong argument has no effect. Results go
 * back as JSON text, with null for nothing to report.
 */
#include "app/src/commands/account_commands.h"

#include <exception>

#include "app/src/account/account.h"
#include "app/src/announce/broadcast_feed.h"
#include "app/src/commands/args.h"
#include "app/src/state/app_state.h"

namespace kiv::app {

namespace {

// Fails in two ways: there is no AppState, or it has no Account, which gives the not_built error.
// The pointer is borrowed, and on success it is not null.
core::Result<Account*> account_of(CommandContext& ctx) {
  core::Result<AppState*> state = ctx.state();
  if (!state) return state.take_error();
  if ((*state)->account() == nullptr) return not_built(ctx).take_error();
  return (*state)->account();
}

core::Result<BroadcastFeed*> feed_of(CommandContext& ctx) {
  core::Result<AppState*> state = ctx.state();
  if (!state) return state.take_error();
  if ((*state)->broadcasts() == nullptr) return not_built(ctx).take_error();
  return (*state)->broadcasts();
}

}  // namespace

// Even a missing state or feed becomes null here, unlike in the other commands.
Reply broadcast_poll(CommandContext& ctx) {
  // The page shows no announcement rather than an error, whatever broke.
  try {
    core::Result<BroadcastFeed*> feed = feed_of(ctx);
    if (!feed) return reply_null();
    const std::optional<Broadcast> current = (*feed)->fetch();
    return current ? broadcast_json(*current) : std::string("null");
  } catch (const std::exception&) {
    return reply_null();
  }
}

// The feed is looked up before the argument, so without a feed that error is the one reported,
// even if id is wrong too.
Reply broadcast_dismiss(CommandContext& ctx) {
  core::Result<BroadcastFeed*> feed = feed_of(ctx);
  if (!feed) return feed.take_error();
  core::Result<std::string> id = read_arg<std::string>(ctx, "id");
  if (!id) return id.take_error();
  (*feed)->dismiss(*id);
  return reply_null();
}

Reply account_profile(CommandContext& ctx) {
  core::Result<Account*> account = account_of(ctx);
  if (!account) return account.take_error();
  return optional_profile_json((*account)->profile());
}

// Taking the event removes it, so a second call answers null until another sign-in ends.
Reply account_event(CommandContext& ctx) {
  core::Result<Account*> account = account_of(ctx);
  if (!account) return account.take_error();
  const std::optional<AccountEvent> event = (*account)->events().take();
  return event ? account_event_json(*event) : std::string("null");
}

// Only an exception from the refresh turns into null; a missing account is still an error.
Reply account_refresh(CommandContext& ctx) {
  core::Result<Account*> account = account_of(ctx);
  if (!account) return account.take_error();
  try {
    return optional_profile_json((*account)->refresh());
  } catch (const std::exception&) {
    return reply_null();
  }
}

// The shell is passed along because starting a sign-in opens a page. If the start fails, its error
// goes to the page unchanged.
Reply sign_in(CommandContext& ctx) {
  core::Result<Account*> account = account_of(ctx);
  if (!account) return account.take_error();
  core::Result<bool> signup = read_arg<bool>(ctx, "signup");
  if (!signup) return signup.take_error();
  if (core::Status started = (*account)->start_sign_in(*signup, ctx.shell()); !started) return started.error();
  return reply_null();
}

Reply sign_out(CommandContext& ctx) {
  core::Result<Account*> account = account_of(ctx);
  if (!account) return account.take_error();
  (*account)->sign_out();
  return reply_null();
}

}  // namespace kiv::app
