// The settings window's application handle: its window shell, the process's
// own command line and the shared state registered with it. Commands and
// background threads reach the window and AppState through it.
//
// Owned by the program's composition root and alive until the process ends;
// background threads keep a reference to it. Any thread may call it.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/src/shell/window_shell.h"

namespace kiv::app {

class AppState;

class Application {
 public:
  Application(WindowShell& shell, std::vector<std::string> args);
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;
  ~Application();

  WindowShell& shell() const { return shell_; }
  // The command line the process was started with, the program path first.
  const std::vector<std::string>& args() const { return args_; }

  // Registers the shared state. The first registration stays: a later one
  // is dropped, and the call gives false.
  bool manage(std::unique_ptr<AppState> state);
  // The registered state, or null before the registration.
  AppState* state() const;

 private:
  WindowShell& shell_;
  const std::vector<std::string> args_;
  mutable std::mutex mutex_;
  std::unique_ptr<AppState> state_;  // under mutex_; never replaced once set
};

}  // namespace kiv::app
