// Named locks on Linux: flock on a file named after the mutex. Per-user
// names live in a folder only this user can enter, the machine-wide one in a
// sticky folder every user shares. The kernel drops a dead holder's lock, as
// Windows hands an abandoned mutex to the next waiter. Each acquire opens
// the file anew, so two threads of one process contend like two processes.
#pragma once

#include <filesystem>

#include "app/src/online/named_lock.h"
#include "core/src/platform/clock.h"
#include "core/src/platform/user_folder.h"

namespace kiv::app {

struct LockFolders {
  std::filesystem::path local;   // made 0700, must belong to this user
  std::filesystem::path global;  // made 1777, must be sticky
};

// "kiv-locks" in XDG_RUNTIME_DIR, else "/tmp/kiv-locks-<uid>"; the shared
// one is "/tmp/kiv-locks".
LockFolders default_lock_folders(const core::EnvLookup& env);

class FlockNamedLocks final : public NamedLocks {
 public:
  // `data_folder` names the per-user locks; `clock` paces a timed wait.
  FlockNamedLocks(LockFolders folders, std::filesystem::path data_folder, const core::MonotonicClock& clock);

  LockResult acquire(std::string_view scope, uint32_t wait_ms) override;

 private:
  LockFolders folders_;
  std::string data_folder_;
  const core::MonotonicClock& clock_;
};

}  // namespace kiv::app
