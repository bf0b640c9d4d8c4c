/*
 * Keeps repeating timers by id and ticks the due ones only inside run_due, reading time from the
 * given clock.
 */
#include "tsf/src/sim/sim_timers.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace kiv::tsf::sim {

SimTimers::SimTimers(std::shared_ptr<const core::MonotonicClock> clock) : clock_(std::move(clock)) {}

uint64_t SimTimers::set(uint32_t ms, SimTimerSink* sink) {
  if (ms == 0 || sink == nullptr) return 0;
  const uint64_t id = next_id_++;
  const std::chrono::milliseconds every(ms);
  // The first tick comes one whole interval after the call.
  timers_[id] = Timer{every, clock_->now() + every, ComRef<SimTimerSink>::share(sink)};
  return id;
}

void SimTimers::kill(uint64_t id) {
  // Let go after the map changed: the sink's release may start or kill
  // timers of its own.
  ComRef<SimTimerSink> sink;
  if (auto it = timers_.find(id); it != timers_.end()) {
    sink = std::move(it->second.sink);
    timers_.erase(it);
  }
}

size_t SimTimers::run_due() {
  const core::MonotonicTime now = clock_->now();
  // Ids are collected before any tick, because a sink may set or kill timers and so change the
  // map. A timer set during a tick waits for a later run.
  std::vector<std::pair<core::MonotonicTime, uint64_t>> due;
  for (const auto& [id, timer] : timers_) {
    if (timer.due <= now) due.emplace_back(timer.due, id);
  }
  std::sort(due.begin(), due.end());
  size_t fired = 0;
  for (const auto& [when, id] : due) {
    auto it = timers_.find(id);
    if (it == timers_.end()) continue;  // killed by an earlier tick
    // Counted from now: a 100 ms timer due at 100 but run at 350 ticks once and is next due at
    // 450.
    it->second.due = now + it->second.every;
    // This reference keeps the sink alive if its tick kills its own timer.
    const ComRef<SimTimerSink> sink = it->second.sink;
    sink->tick(id);
    ++fired;
  }
  return fired;
}

std::optional<core::MonotonicTime> SimTimers::next_due() const {
  std::optional<core::MonotonicTime> next;
  for (const auto& [id, timer] : timers_) {
    if (!next || timer.due < *next) next = timer.due;
  }
  return next;
}

}  // namespace kiv::tsf::sim
