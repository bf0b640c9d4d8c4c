/*
 * Builds the window's state and starts its background work. setup_app has make_app_state find the
 * fonts folder and open the history, prunes the result, and hands it to the application, with the
 * slower services started through start_detached.
 */
#include "app/src/startup/setup_app.h"

#include <system_error>

#include "app/src/startup/second_instance.h"

namespace kiv::app {

namespace fs = std::filesystem;

fs::path built_in_fonts_folder() { return fs::path(KIV_APP_PROJECT_DIR) / "../../Resources/Fonts"; }

fs::path find_fonts_folder(WindowShell& shell, const fs::path& fallback) {
  if (std::optional<fs::path> resources = shell.resource_folder()) {
    std::error_code ec;
    const fs::path fonts = *resources / "fonts";
    // This overload reports errors without throwing, so a folder that cannot be examined counts as
    // missing and leads to the fallback.
    if (fs::is_directory(fonts, ec)) return fonts;
  }
  return fallback;
}

std::unique_ptr<AppState> make_app_state(WindowShell& shell, SetupInputs inputs) {
  fs::path fonts = find_fonts_folder(shell, inputs.fallback_fonts_folder);
  core::Result<std::unique_ptr<core::HistoryStore>> history =
      core::HistoryStore::open(inputs.data_folder / "history.sqlite");
  // A null store stands for a window without history; the error itself is dropped.
  std::unique_ptr<core::HistoryStore> store = history ? std::move(*history) : nullptr;
  return std::make_unique<AppState>(std::move(inputs.data_folder), std::move(fonts), std::move(store),
                                    std::move(inputs.services));
}

void setup_app(Application& app, WindowServices& services, SetupInputs inputs) {
  // Copied first, because inputs is moved from on the next line while the install id and the ping
  // still need the folder.
  const fs::path data_folder = inputs.data_folder;
  std::unique_ptr<AppState> state = make_app_state(app.shell(), std::move(inputs));
  prune_history(*state);
  // Before any thread that the program's end could cut short.
  services.keep_install_id(data_folder);
  start_detached("usage ping", [&services, data_folder] { services.send_usage_ping(data_folder); });
  if (std::optional<std::string> link = find_signed_in_link(app.args())) {
    open_signed_in_link(app, services, *link);
  }
  (void)app.manage(std::move(state));
  // Started once the state is registered, since this work is given the application.
  start_detached("font", [&app, &services] { services.install_fonts(app); });
}

}  // namespace kiv::app
