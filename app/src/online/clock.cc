#include "app/src/online/clock.h"

#include <thread>

namespace kiv::app {

namespace chr = std::chrono;

chr::system_clock::time_point SystemClock::wall_now() const { return chr::system_clock::now(); }

chr::steady_clock::time_point SystemClock::monotonic_now() const {
  return chr::steady_clock::now();
}

void SystemClock::sleep_for(chr::milliseconds duration) { std::this_thread::sleep_for(duration); }

FakeClock::FakeClock(chr::system_clock::time_point wall) : wall_(wall) {}

chr::system_clock::time_point FakeClock::wall_now() const {
  std::lock_guard lock(mutex_);
  return wall_;
}

chr::steady_clock::time_point FakeClock::monotonic_now() const {
  std::lock_guard lock(mutex_);
  return monotonic_;
}

void FakeClock::sleep_for(chr::milliseconds duration) {
  std::lock_guard lock(mutex_);
  wall_ += duration;
  monotonic_ += duration;
  slept_ += duration;
}

void FakeClock::set_wall(chr::system_clock::time_point wall) {
  std::lock_guard lock(mutex_);
  wall_ = wall;
}

void FakeClock::advance(chr::nanoseconds by) {
  std::lock_guard lock(mutex_);
  wall_ += chr::duration_cast<chr::system_clock::duration>(by);
  monotonic_ += by;
}

chr::milliseconds FakeClock::slept() const {
  std::lock_guard lock(mutex_);
  return slept_;
}

uint64_t unix_seconds(chr::system_clock::time_point time) {
  const auto since = time.time_since_epoch();
  if (since.count() < 0) return 0;
  return static_cast<uint64_t>(chr::duration_cast<chr::seconds>(since).count());
}

uint64_t unix_now(const Clock& clock) { return unix_seconds(clock.wall_now()); }

}  // namespace kiv::app
