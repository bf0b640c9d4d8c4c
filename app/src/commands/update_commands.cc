#include "app/src/commands/update_commands.h"

#include "app/src/commands/args.h"
#include "app/src/state/app_state.h"
#include "app/src/update/install_request.h"
#include "app/src/update/updater.h"

namespace kiv::app {

Reply check_update(CommandContext& ctx) {
  core::Result<AppState*> state = ctx.state();
  if (!state) return state.take_error();
  Updater* updater = (*state)->updater();
  if (updater == nullptr) return not_built(ctx);
  core::Result<std::optional<bool>> manual = read_optional_arg<bool>(ctx, "manual");
  if (!manual) return manual.take_error();

  // The shell outlives every download thread the check may start.
  WindowShell& shell = ctx.shell();
  StatusAnnouncer announce = [&shell](const UpdateStatus& status) {
    shell.emit("update", core::json::write_text(status));
  };
  StatusResult status = updater->check_update_task(manual->value_or(false), std::move(announce));
  if (!status) return status.take_error();
  return *status ? reply(**status) : reply_null();
}

Reply restart_to_update(CommandContext& ctx) {
  core::Result<AppState*> state = ctx.state();
  if (!state) return state.take_error();
  InstallRequester* installs = (*state)->installs();
  if (installs == nullptr) return not_built(ctx);
  if (core::Status requested = installs->request_update_install(true); !requested) return requested.error();
  // The installer replaces the program: the window closes and opens again
  // after the update, as after-update.json asks.
  ctx.shell().exit(0);
  return reply_null();
}

}  // namespace kiv::app
