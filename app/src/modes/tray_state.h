// What the tray updater's window thread and its two worker threads share:
// a few slots, each under a lock of its own (no code holds two of them at
// once, and none is held while waiting for anything else), and two busy
// flags, each set while its worker runs.
//
// The flags are set by whoever starts the worker (an atomic exchange, so a
// second check is never queued) and cleared by the worker itself just
// before it posts its result; a worker that could not be started clears
// its flag at once, or no later check would ever run.
//
// Owned by the tray updater; lives as long as the process, since workers
// are never joined.
#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>

#include "app/src/announce/broadcast.h"
#include "app/src/update/staging.h"
#include "app/src/update/update_manifest.h"

namespace kiv::app {

// One value or none behind its own lock.
template <class T>
class Slot {
 public:
  void set(std::optional<T> value) {
    const std::lock_guard lock(mutex_);
    value_ = std::move(value);
  }
  std::optional<T> copy() const {
    const std::lock_guard lock(mutex_);
    return value_;
  }
  // The value, leaving none.
  std::optional<T> take() {
    const std::lock_guard lock(mutex_);
    return std::exchange(value_, std::nullopt);
  }

 private:
  mutable std::mutex mutex_;
  std::optional<T> value_;
};

struct TrayState {
  // Set once the icon was added at start-up; the platform's window and
  // icon handles stay with the TrayHost.
  Slot<bool> icon;
  Slot<UpdateManifest> available_update;  // a newer release, staged or not
  Slot<Ready> staged_update;              // its verified installer
  Slot<std::string> message;              // for the next manual result
  Slot<Broadcast> announcement;           // the last poll's announcement

  std::atomic<bool> checking_update{false};
  std::atomic<bool> fetching_announcement{false};

  bool icon_set() const { return icon.copy().value_or(false); }
};

}  // namespace kiv::app
