#include "app/src/update/update_parts.h"

#ifdef _WIN32
#include "app/src/update/win32/windows_processes.h"
#else
#include "app/src/update/posix_processes.h"
#endif

namespace kiv::app {

namespace {

#ifdef _WIN32
using PlatformRunner = WindowsProcessRunner;
using PlatformElevator = RunasElevator;
std::unique_ptr<ProcessList> platform_processes(ProcessRunner& runner) {
  return std::make_unique<TasklistProcessList>(runner);
}
#else
using PlatformRunner = PosixProcessRunner;
using PlatformElevator = PosixElevator;
std::unique_ptr<ProcessList> platform_processes(ProcessRunner&) { return std::make_unique<ProcProcessList>(); }
#endif

}  // namespace

UpdateParts::UpdateParts(WebClient& web, NamedLocks& locks, Clock& clock, const Timeouts& timeouts,
                         core::EnvLookup env, const std::filesystem::path& updates_folder,
                         std::filesystem::path program, std::function<std::string()> new_request_id)
    : runner(std::make_unique<PlatformRunner>()),
      elevator(std::make_unique<PlatformElevator>()),
      processes(platform_processes(*runner)),
      updater(web, locks, timeouts, std::move(env), updates_folder),
      installs(locks, clock, *runner, *elevator, updates_folder, std::move(program), std::move(new_request_id)) {}

void UpdateParts::lend_to(AppServices& services) {
  services.updater = &updater;
  services.installs = &installs;
}

}  // namespace kiv::app
