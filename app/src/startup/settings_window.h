// The settings-window role from start to the end of its event loop:
//   1. the single-instance claim: a later start hands its command line to
//      the running window and ends with status 0;
//   2. the application context, built on a thread with an 8 MiB stack;
//   3. the shell, built from the context, with the dispatcher as the
//      handler of page calls and setup_app as the set-up hook;
//   4. the event loop on the calling (main) thread.
// A failure in 2 or 3 writes its text to the error stream and gives 101.
//
// Owned by the program's composition root, which ends the process with
// run()'s status without releasing it: the window's detached threads keep
// using the application until the process ends.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/src/commands/dispatcher.h"
#include "app/src/startup/app_context.h"
#include "app/src/startup/setup_app.h"
#include "app/src/startup/single_instance.h"

namespace kiv::app {

inline constexpr size_t kContextStackSize = 8 * 1024 * 1024;

// Runs `work` on a new thread with a stack of `stack_size` bytes and waits
// for it; false when no such thread could be started.
bool run_with_stack(size_t stack_size, const std::function<void()>& work);

struct WindowStartup {
  std::vector<std::string> args;  // the process's command line, program path first
  std::string cwd;
  InstanceOptions instance;
  std::function<core::Result<AppContext>()> create_context = [] { return create_app_context(); };
  size_t context_stack_size = kContextStackSize;
  std::function<core::Result<std::unique_ptr<HostShell>>(const AppContext&)> build_shell;
  // Evaluated by the set-up hook, inside the loop.
  std::function<SetupInputs()> setup_inputs;
  WindowServices* services = nullptr;
  TaskRuntime* runtime = nullptr;
  std::ostream* errors = nullptr;  // start-up failures
};

class SettingsWindow {
 public:
  explicit SettingsWindow(WindowStartup startup);
  SettingsWindow(const SettingsWindow&) = delete;
  SettingsWindow& operator=(const SettingsWindow&) = delete;
  ~SettingsWindow();

  int run();

  // After run() has built them; null before.
  Application* application() { return app_ ? &*app_ : nullptr; }

 private:
  void hand_over(HandOver later);

  WindowStartup startup_;
  std::unique_ptr<InstanceHolder> instance_;
  std::unique_ptr<HostShell> shell_;
  std::optional<Application> app_;
  std::optional<Dispatcher> dispatcher_;

  // Hand-overs that arrive before the shell can take them.
  std::mutex hand_over_mutex_;
  std::vector<HandOver> early_hand_overs_;
  bool shell_ready_ = false;
};

}  // namespace kiv::app
