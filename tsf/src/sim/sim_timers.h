// The timers of the simulated host's UI thread: repeating timers on the
// host's clock, fired by the host's loop (kiv-sim's wait for input, a
// script's {wait:N}, a test moving a manual clock). A timer that fell
// behind fires once, as a thread's WM_TIMER does, and is due again one
// interval later.
//
// Owned by the simulated thread manager; one thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "core/src/platform/clock.h"
#include "tsf/src/com.h"
#include "tsf/src/linux/sim_host.h"

namespace kiv::tsf::sim {

class SimTimers {
 public:
  explicit SimTimers(std::shared_ptr<const core::MonotonicClock> clock);

  // Ids start at 1; 0 when `ms` is 0 or no sink is given.
  uint64_t set(uint32_t ms, SimTimerSink* sink);
  void kill(uint64_t id);
  // Fires every timer due now, in the order they fall due; how many fired.
  size_t run_due();
  // When the next timer falls due; none without a timer.
  std::optional<core::MonotonicTime> next_due() const;
  size_t count() const { return timers_.size(); }
  core::MonotonicTime now() const { return clock_->now(); }

 private:
  struct Timer {
    std::chrono::milliseconds every;
    core::MonotonicTime due;
    ComRef<SimTimerSink> sink;
  };
  std::shared_ptr<const core::MonotonicClock> clock_;
  std::map<uint64_t, Timer> timers_;
  uint64_t next_id_ = 1;
};

}  // namespace kiv::tsf::sim
