// The settings window application's context: what the window shell is
// built from. It is created on a thread of its own with a large stack
// (settings_window.h), before the shell.
#pragma once

#include <string>
#include <string_view>

#include "app/src/online/version.h"
#include "app/src/startup/single_instance.h"
#include "core/src/base/result.h"

namespace kiv::app {

struct AppContext {
  std::string product_name = "Kiv";
  std::string version = std::string(kOwnVersion);
  std::string identifier = std::string(kAppIdentifier);
  std::string main_window = "main";  // the label of the main window
};

core::Result<AppContext> create_app_context();

}  // namespace kiv::app
