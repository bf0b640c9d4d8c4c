/*
 * Gathers what the window shell is built from; the script hashes go into the asset table before it
 * becomes shared and const.
 */
#include "app/src/startup/app_context.h"

#include "app/src/window/default_icon.h"
#include "app/src/window/internals_script.h"

namespace kiv::app {

core::Result<AppContext> create_app_context(AssetTable assets) {
  AppContext context;
  // main_settings() takes the front entry, so the list can't stay empty.
  context.windows.emplace_back();
  context.policy = window_policy(std::string(kWindowsIpcOrigin));
  assets.set_script_hashes(injected_script_hashes());
  context.assets = std::make_shared<const AssetTable>(std::move(assets));
  context.default_icon = default_window_icon();
  context.package.version = std::string(kOwnVersion);
  return context;
}

core::Result<AppContext> create_app_context() { return create_app_context(AssetTable()); }

}  // namespace kiv::app
