/*
 * Gathers what the font operations need from the application's state and runs the installation of
 * the shipped fonts on the font thread.
 */
#include "app/src/fonts/font_thread.h"

#include "core/src/platform/user_folder.h"

namespace kiv::app {

const FontCatalogue& app_catalogue(AppState& state) {
  return *state.catalogue().get_or_init([&state] {
    return font_catalogue(state.fonts_folder(), state.data_folder(), core::process_environment());
  });
}

std::optional<FontWork> font_work(AppState& state) {
  FontSystem* system = state.font_system();
  // Checked first, so that no catalogue is built for a program without a font system.
  if (system == nullptr) return std::nullopt;
  const FontCatalogue& catalogue = app_catalogue(state);
  return FontWork{catalogue, *system, state.registry(), core::UserFile(state.files(), catalogue.state_path())};
}

void font_thread(Application& app) {
  // The thread's entry: it reports nothing, not even a fault.
  try {
    // All the work stays inside the try, because an exception leaving a thread's function would
    // end the whole program.
    AppState* state = app.state();
    if (state == nullptr) return;
    if (std::optional<FontWork> work = font_work(*state)) install_shipped_fonts(*work);
  } catch (...) {
  }
}

}  // namespace kiv::app
