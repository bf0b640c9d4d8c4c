/*
 * Reads the system's clocks and converts their time points to seconds and back; the wall-clock
 * readings stop at 0, while the monotonic ones keep their sign.
 */
#include "core/src/platform/clock.h"

#include <thread>

namespace kiv::core {

WallTime SystemWallClock::now() const { return std::chrono::system_clock::now(); }

MonotonicTime SystemMonotonicClock::now() const { return std::chrono::steady_clock::now(); }

void SystemMonotonicClock::sleep_for(std::chrono::milliseconds duration) const {
  std::this_thread::sleep_for(duration);
}

// Each call makes a new object, but the clocks hold no state, so separate handles read the same
// time.
std::shared_ptr<const WallClock> system_wall_clock() { return std::make_shared<SystemWallClock>(); }

std::shared_ptr<const MonotonicClock> system_monotonic_clock() {
  return std::make_shared<SystemMonotonicClock>();
}

double unix_seconds(WallTime time) {
  const double seconds = std::chrono::duration<double>(time.time_since_epoch()).count();
  return seconds < 0 ? 0.0 : seconds;
}

WallTime wall_time_of_unix_seconds(double seconds) {
  // The cast drops any part of a tick, so a value may come back one tick nearer to zero.
  return WallTime(std::chrono::duration_cast<WallTime::duration>(
      std::chrono::duration<double>(seconds)));
}

uint64_t whole_unix_seconds(WallTime time) {
  const auto since = time.time_since_epoch();
  // Tested before the cast to unsigned, which would turn a negative count into a huge one.
  if (since.count() < 0) return 0;
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(since).count());
}

double monotonic_seconds(MonotonicTime time) {
  return std::chrono::duration<double>(time.time_since_epoch()).count();
}

MonotonicTime monotonic_time_of_seconds(double seconds) {
  return MonotonicTime(std::chrono::round<MonotonicTime::duration>(std::chrono::duration<double>(seconds)));
}

}  // namespace kiv::core
