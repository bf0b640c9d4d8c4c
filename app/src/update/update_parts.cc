/*
 * Picks the process list for the platform at compile time, builds the update objects around one
 * updates folder and hands out pointers to two of them.
 */
#include "app/src/update/update_parts.h"

#ifndef _WIN32
#include "app/src/update/posix_processes.h"
#endif

namespace kiv::app {

namespace {

#ifdef _WIN32
std::unique_ptr<ProcessList> platform_processes(SystemTools& tools) {
  return std::make_unique<TasklistProcessList>(tools);
}
#else
std::unique_ptr<ProcessList> platform_processes(SystemTools&) { return std::make_unique<ProcProcessList>(); }
#endif

}  // namespace

// Members are built in the order the header declares them, so install_files has to stay ahead of
// installs, which is given a reference to what it points to.
UpdateParts::UpdateParts(WebClient& web, NamedLocks& locks, const core::MonotonicClock& clock, const Timeouts& timeouts,
                         core::EnvLookup env, const std::filesystem::path& updates_folder,
                         std::filesystem::path program, std::function<std::string()> new_request_id,
                         const SystemAccess& system)
    : processes(platform_processes(system.tools)),
      install_files(system_install_files()),
      updater(web, locks, timeouts, std::move(env), updates_folder),
      installs(locks, clock, system.tools, system.admin, *install_files, updates_folder, std::move(program),
               std::move(new_request_id)) {}

void UpdateParts::lend_to(AppServices& services) {
  // These are plain addresses of members, so this object must stay in place and outlive every use
  // of them through services.
  services.updater = &updater;
  services.installs = &installs;
}

}  // namespace kiv::app
