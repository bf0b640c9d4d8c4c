// The companion's composition root: the one place that builds its service
// graph from the environment, the data folder and the program. Each
// program's main builds one and then picks only its shell:
//
//   kiv (window)   window_startup(), plus the browser window or the line
//                  shell, run by SettingsWindow;
//   kiv (updater)  CompanionServices alone, with the tray;
//   kiv-app        open() over a shell that prints events, manage_state();
//   kiv-page-host  open() over the bridge with a scripted desktop,
//                  set_up_window() as its set-up hook.
//
// Owned by the main and alive until the process ends: the window and the
// page host end the process without releasing it, since their detached
// threads keep using it; kiv-app releases it, which waits for the tasks
// and for a download that an automatic update check started.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/src/account/account_services.h"
#include "app/src/account/online_parts.h"
#include "app/src/commands/dispatcher.h"
#include "app/src/commands/task_runtime.h"
#include "app/src/fonts/font_system.h"
#include "app/src/fonts/font_thread.h"
#include "app/src/startup/settings_window.h"
#include "app/src/startup/setup_app.h"
#include "app/src/system/system_parts.h"
#include "app/src/update/update_parts.h"

namespace kiv::app {

// Where the graph is built from.
struct CompanionPlace {
  core::EnvLookup env;
  std::filesystem::path data_folder;
  std::filesystem::path program;  // started as the elevated install step of an update
};

// The services every role of the companion shares: the system's registry,
// tools and administrator runs, the online services of the data folder and
// the updates of its updates folder.
struct CompanionServices {
  explicit CompanionServices(const CompanionPlace& place);
  CompanionServices(const CompanionServices&) = delete;
  CompanionServices& operator=(const CompanionServices&) = delete;

  SystemParts system;
  OnlineParts online;
  UpdateParts updates;
};

struct CompanionOptions {
  // The window installs the shipped fonts at each start; without, they are
  // installed only when the page asks.
  bool install_fonts = true;
  // The fonts folder when the shell's resource folder has none.
  std::filesystem::path fallback_fonts_folder = built_in_fonts_folder();
  // The administrator runs of the page's system commands; the system's
  // when null. An update's install step always asks the system's.
  AdminRunner* commands_admin = nullptr;
};

class Companion {
 public:
  explicit Companion(CompanionPlace place, CompanionOptions options = {});
  Companion(const Companion&) = delete;
  Companion& operator=(const Companion&) = delete;
  ~Companion();

  CompanionServices& services() { return services_; }
  RandomSource& random() { return services_.online.random; }

  // What AppState is built from: the data folder, the fonts fallback and
  // every service lent to it.
  SetupInputs setup_inputs();

  // The settings window's start-up over this graph: the command line, the
  // working folder, the single instance, the set-up and the runtime. The
  // main adds the shell (build_shell, create_context) and the error stream.
  WindowStartup window_startup(std::vector<std::string> args);

  // For a main that runs a shell of its own: the Application over it and
  // the dispatcher of its calls, built once; `shell` outlives the graph.
  Application& open(WindowShell& shell, std::vector<std::string> args);
  // After open(): what the shell hands its page calls to.
  bool dispatch(CommandCall& call);
  // After open(): the window's set-up hook (setup_app), for the shell's
  // loop to run.
  void set_up_window();
  // After open(): AppState registered without the window's set-up (no
  // pruning, no background threads), for a tool that answers one call.
  void manage_state();
  // After open(): a later start's command line, as the running window
  // takes it.
  void hand_over(const std::vector<std::string>& argv, const std::string& cwd);

 private:
  WindowServices& window_services();

  // Released last: the state may be used until everything else has ended.
  std::optional<Application> app_;
  const CompanionPlace place_;
  const CompanionOptions options_;
  CompanionServices services_;
  std::unique_ptr<SystemAccess> commands_access_;  // with options_.commands_admin
  std::unique_ptr<FontSystem> font_system_;
  FontServices font_services_;
  OfflineServices offline_services_;
  AccountServices window_services_;
  TaskRuntime runtime_;
  std::optional<Dispatcher> dispatcher_;
};

}  // namespace kiv::app
