// Named locks on Windows: named mutexes, "Local\..." per logon session and
// data folder, "Global\KivKeyboardInstall-machine" for the machine. A mutex
// whose holder died is handed over abandoned and counts as free. A held
// lock must be released on the thread that took it (mutex ownership is the
// thread's).
#pragma once

#include <filesystem>
#include <string>

#include "app/src/online/named_lock.h"

namespace kiv::app {

class MutexNamedLocks final : public NamedLocks {
 public:
  // `data_folder` names the per-user locks.
  explicit MutexNamedLocks(const std::filesystem::path& data_folder);

  LockResult acquire(std::string_view scope, uint32_t wait_ms) override;

 private:
  std::string data_folder_;
};

}  // namespace kiv::app
