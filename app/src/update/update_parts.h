// The update side of a program's composition root: the platform's process
// list, the Updater and the InstallRequester, all for one updates folder;
// the tools and the elevation are the system parts'. Built once beside the online parts it borrows
// from, lives until the process ends, shared by every thread.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/src/online/named_lock.h"
#include "app/src/online/timeouts.h"
#include "app/src/online/web_client.h"
#include "app/src/state/app_state.h"
#include "app/src/system/system_access.h"
#include "app/src/update/install_request.h"
#include "app/src/update/process_list.h"
#include "app/src/update/updater.h"
#include "core/src/platform/clock.h"
#include "core/src/platform/user_folder.h"

namespace kiv::app {

struct UpdateParts {
  // `program` is started as the elevated install step, through the tools
  // and the elevation of `system`; `new_request_id` gives a new lower-case
  // version-4 UUID.
  UpdateParts(WebClient& web, NamedLocks& locks, const core::MonotonicClock& clock, const Timeouts& timeouts, core::EnvLookup env,
              const std::filesystem::path& updates_folder, std::filesystem::path program,
              std::function<std::string()> new_request_id, const SystemAccess& system);

  // The updater and the install request, lent to AppState.
  void lend_to(AppServices& services);

  std::unique_ptr<ProcessList> processes;
  std::unique_ptr<InstallFiles> install_files;
  Updater updater;
  InstallRequester installs;
};

}  // namespace kiv::app
