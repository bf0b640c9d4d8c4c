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
#include <functional>
#include <map>
#include <optional>

#include "tsf/src/com.h"
#include "tsf/src/linux/sim_host.h"

namespace kiv::tsf::sim {

class SimTimers {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  explicit SimTimers(Clock clock);

  // Ids start at 1; 0 when `ms` is 0 or no sink is given.
  uint64_t set(uint32_t ms, SimTimerSink* sink);
  void kill(uint64_t id);
  // Fires every timer due now, in the order they fall due; how many fired.
  size_t run_due();
  // When the next timer falls due; none without a timer.
  std::optional<std::chrono::steady_clock::time_point> next_due() const;
  size_t count() const { return timers_.size(); }
  std::chrono::steady_clock::time_point now() const { return clock_(); }

 private:
  struct Timer {
    std::chrono::milliseconds every;
    std::chrono::steady_clock::time_point due;
    ComRef<SimTimerSink> sink;
  };
  Clock clock_;
  std::map<uint64_t, Timer> timers_;
  uint64_t next_id_ = 1;
};

}  // namespace kiv::tsf::sim
