/*
 * Takes a named mutex for a scope and ties it to a holder whose destruction gives it back. acquire
 * creates or opens the mutex, then waits; on success the handle passes to a MutexHolder inside the
 * NamedLock, otherwise acquire closes it.
 */
#include "app/src/online/win32/mutex_named_locks.h"

#include <windows.h>

#include "core/src/base/win32/wide.h"

namespace kiv::app {
namespace {

class MutexHolder final : public NamedLock::Holder {
 public:
  explicit MutexHolder(HANDLE mutex) : mutex_(mutex) {}
  ~MutexHolder() override {
    // Closing the handle does not give up ownership, so the release has to come first.
    ReleaseMutex(mutex_);
    CloseHandle(mutex_);
  }

 private:
  HANDLE mutex_;
};

}  // namespace

MutexNamedLocks::MutexNamedLocks(const std::filesystem::path& data_folder)
    : data_folder_(path_text(data_folder)) {}

LockResult MutexNamedLocks::acquire(std::string_view scope, uint32_t wait_ms) {
  const std::wstring wide_name = core::wide(mutex_name(scope, data_folder_));
  // Default security, not initially owned.
  HANDLE mutex = CreateMutexW(nullptr, FALSE, wide_name.c_str());
  if (mutex == nullptr) return LockResult::failed(kLockOpenFailed);
  // A wait of 0 only tests the mutex. A thread that already owns it gets it again.
  const DWORD waited = WaitForSingleObject(mutex, wait_ms);
  if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
    return NamedLock(std::make_unique<MutexHolder>(mutex));
  }
  CloseHandle(mutex);
  return LockResult::failed(kLockBusy);
}

std::unique_ptr<NamedLocks> system_named_locks(const core::EnvLookup&, const std::filesystem::path& data_folder,
                                               const core::MonotonicClock&) {
  return std::make_unique<MutexNamedLocks>(data_folder);
}

}  // namespace kiv::app
