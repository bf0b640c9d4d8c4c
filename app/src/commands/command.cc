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

}  // namespace kiv::app
