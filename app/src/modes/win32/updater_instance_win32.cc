#include <windows.h>

#include "app/src/modes/updater_instance.h"

namespace kiv::app {

namespace {

// The mutex lives as long as the process: the handle is never closed.
class MutexInstance final : public UpdaterInstance {
 public:
  explicit MutexInstance(HANDLE mutex) : mutex_(mutex) {}

 private:
  HANDLE mutex_;
};

}  // namespace

UpdaterClaim claim_updater_instance(const core::EnvLookup&) {
  UpdaterClaim claim;
  HANDLE mutex = CreateMutexW(nullptr, FALSE, L"Local\\KivKeyboardUpdater");
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    claim.another_runs = true;
    return claim;
  }
  if (mutex != nullptr) claim.held = std::make_unique<MutexInstance>(mutex);
  return claim;
}

}  // namespace kiv::app
