/*
 * Gives a body its AppState or an error it can return unchanged, and holds the stock answer that
 * names a command which isn't built in.
 */
#include "app/src/commands/command.h"

namespace kiv::app {

core::Result<AppState*> CommandContext::state() const {
  AppState* state = app_.state();
  if (state == nullptr) {
    return core::Error::missing("state not managed for field `state` on command `" + call_.name +
                                "`: Kiv hasn't finished starting");
  }
  return state;
}

Reply not_built(CommandContext& ctx) {
  return core::Error::invalid("Kiv can't do `" + ctx.name() + "` yet: that part of the program isn't built in.");
}

}  // namespace kiv::app
