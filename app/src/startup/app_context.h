// The settings window application's context: what the window shell is
// built from. It is created on a thread of its own with a large stack
// (settings_window.h), before the shell, and lives as long as the shell;
// nothing in it changes afterwards, so the shell may read it from any
// thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/src/online/version.h"
#include "app/src/startup/single_instance.h"
#include "app/src/window/asset_table.h"
#include "app/src/window/page_permissions.h"
#include "app/src/window/security_policy.h"
#include "app/src/window/window_settings.h"
#include "core/src/base/result.h"

namespace kiv::app {

struct AppContext {
  std::string product_name = "Kiv";
  std::string version = std::string(kOwnVersion);
  std::string identifier = std::string(kAppIdentifier);
  std::string main_window = "main";  // the label of the main window
  std::vector<WindowSettings> windows;  // created at start; one, `main`
  // The policy as the Windows window sends it; a shell with its own IPC
  // origin builds its own from the same frame origin.
  SecurityPolicy policy;
  std::shared_ptr<const AssetTable> assets;  // boxed once, never copied
  std::optional<WindowIcon> default_icon;
  PackageInfo package;
  PagePermissions permissions;

  const WindowSettings& main_settings() const { return windows.front(); }
};

// The context of a page: the page's files (with the hashes of the scripts
// the shell injects added to them), the one window, the policy, the
// permissions and the package. A program without a page passes an empty
// table.
core::Result<AppContext> create_app_context(AssetTable assets);
core::Result<AppContext> create_app_context();

}  // namespace kiv::app
