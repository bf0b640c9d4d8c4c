// The settings window application's context: what the window shell is
// built from. It is created on a thread of its own with a large stack
// (settings_window.h), before the shell.
#pragma once

#include <string>
#include <string_view>

#include "app/src/startup/single_instance.h"
#include "core/src/base/result.h"

namespace kiv::app {

// The companion program's own version.
inline constexpr std::string_view kProgramVersion = "0.1.9";

struct AppContext {
  std::string product_name = "Kiv";
  std::string version = std::string(kProgramVersion);
  std::string identifier = std::string(kAppIdentifier);
  std::string main_window = "main";  // the label of the main window
};

core::Result<AppContext> create_app_context();

}  // namespace kiv::app
