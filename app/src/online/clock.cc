/*
 * Moves the fake clock's two times together and turns wall time into whole Unix seconds.
 */
#include "app/src/online/clock.h"

#include <thread>

namespace kiv::app {

namespace chr = std::chrono;

void SystemClock::sleep_for(chr::milliseconds duration) { std::this_thread::sleep_for(duration); }

void FakeClock::sleep_for(chr::milliseconds duration) {
  advance(duration);
  // The lock covers slept_ alone; advance() has already run without it.
  std::lock_guard lock(mutex_);
  slept_ += duration;
}

void FakeClock::advance(chr::nanoseconds by) {
  wall_.advance(by);
  monotonic_.advance(by);
}

chr::milliseconds FakeClock::slept() const {
  std::lock_guard lock(mutex_);
  return slept_;
}

uint64_t unix_seconds(chr::system_clock::time_point time) {
  const auto since = time.time_since_epoch();
  // Tested before the cast, since a negative count would wrap to a huge unsigned value.
  if (since.count() < 0) return 0;
  return static_cast<uint64_t>(chr::duration_cast<chr::seconds>(since).count());
}

uint64_t unix_now(const Clock& clock) { return unix_seconds(clock.wall_now()); }

}  // namespace kiv::app
