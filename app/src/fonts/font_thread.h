// Where the font parts meet the settings window: the catalogue of AppState,
// built on first use, and the font thread that installs the shipped fonts
// at each start of the window.
#pragma once

#include <optional>

#include "app/src/fonts/font_catalogue.h"
#include "app/src/fonts/font_install.h"
#include "app/src/state/app_state.h"
#include "app/src/state/application.h"
#include "app/src/state/window_services.h"

namespace kiv::app {

// The catalogue of the state's fonts folder, built by its first caller
// from this process's environment; callers that come meanwhile wait for it.
const FontCatalogue& app_catalogue(AppState& state);

// What the operations need, from the state; none when the program has no
// font system. Builds the catalogue when this is its first use.
std::optional<FontWork> font_work(AppState& state);

// The body of the font thread, which setup_app starts detached once AppState
// is registered: installs the shipped families that the user has neither
// removed nor got from elsewhere. Shows and returns nothing.
void font_thread(Application& app);

// The window services' font part: runs font_thread. The ping and the
// sign-in are the online part's (AccountServices passes only the font
// installation here).
class FontServices final : public WindowServices {
 public:
  void send_usage_ping(const std::filesystem::path&) override {}
  void complete_sign_in(Application&, const std::string&) override {}
  void install_fonts(Application& app) override { font_thread(app); }
};

}  // namespace kiv::app
