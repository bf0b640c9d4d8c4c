// The settings window's set-up hook and the AppState it builds.
//
// setup_app runs once per window process, on the main thread inside the
// event loop, before the page's first call: it builds AppState (data
// folder, fonts folder, history store), prunes old history, starts the
// usage-ping thread, finishes a sign-in the program was started with,
// registers the state and starts the font thread. It never fails: a
// history store that cannot be opened leaves the window without history.
#pragma once

#include <filesystem>

#include "app/src/state/app_state.h"
#include "app/src/state/application.h"
#include "app/src/state/window_services.h"

namespace kiv::app {

// The fonts folder when the resource folder has none: fixed at build time.
std::filesystem::path built_in_fonts_folder();

struct SetupInputs {
  std::filesystem::path data_folder;  // user_folder(), or the folder a tool names
  std::filesystem::path fallback_fonts_folder = built_in_fonts_folder();
  AppServices services;
};

// "fonts" in the shell's resource folder when that is an existing folder,
// else the fallback (used whether or not it exists).
std::filesystem::path find_fonts_folder(WindowShell& shell, const std::filesystem::path& fallback);

// The state of a data folder, nothing built yet: the fonts folder found,
// history.sqlite opened (absent when it cannot be).
std::unique_ptr<AppState> make_app_state(WindowShell& shell, SetupInputs inputs);

// The set-up hook. `services` outlives the threads it starts.
void setup_app(Application& app, WindowServices& services, SetupInputs inputs);

}  // namespace kiv::app
