// One tray updater per logon: the first start holds the instance for its
// whole life, a later one sees it held and ends. Windows: the named mutex
// "Local\KivKeyboardUpdater", never closed. Linux: an flock on
// "KivKeyboardUpdater.lock" in the user's runtime folder, which the kernel
// drops when the holder ends, however it ends.
//
// When the instance cannot be looked at (the mutex or the file cannot be
// made), the start goes on as the updater, as it would on Windows.
#pragma once

#include <memory>
#include <string_view>

#include "core/src/platform/user_folder.h"

namespace kiv::app {

inline constexpr std::string_view kUpdaterMutex = "Local\\KivKeyboardUpdater";

class UpdaterInstance {
 public:
  virtual ~UpdaterInstance() = default;
};

struct UpdaterClaim {
  bool another_runs = false;
  std::unique_ptr<UpdaterInstance> held;  // keep it until the process ends
};

UpdaterClaim claim_updater_instance(const core::EnvLookup& env);

}  // namespace kiv::app
