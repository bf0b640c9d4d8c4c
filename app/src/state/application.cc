/*
 * Holds the shared state behind one mutex, so that any thread may register or fetch it.
 */
#include "app/src/state/application.h"

#include "app/src/state/app_state.h"

namespace kiv::app {

Application::Application(WindowShell& shell, std::vector<std::string> args)
    : shell_(shell), args_(std::move(args)) {}

Application::~Application() = default;

// Takes ownership either way: a state that comes second is destroyed with the argument.
bool Application::manage(std::unique_ptr<AppState> state) {
  std::lock_guard lock(mutex_);
  if (state_) return false;
  state_ = std::move(state);
  return true;
}

AppState* Application::state() const {
  std::lock_guard lock(mutex_);
  return state_.get();
}

}  // namespace kiv::app
