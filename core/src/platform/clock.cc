#include "core/src/platform/clock.h"

namespace kiv::core {

WallTime SystemWallClock::now() const { return std::chrono::system_clock::now(); }

MonotonicTime SystemMonotonicClock::now() const { return std::chrono::steady_clock::now(); }

std::shared_ptr<const WallClock> system_wall_clock() { return std::make_shared<SystemWallClock>(); }

std::shared_ptr<const MonotonicClock> system_monotonic_clock() {
  return std::make_shared<SystemMonotonicClock>();
}

double unix_seconds(WallTime time) {
  const double seconds = std::chrono::duration<double>(time.time_since_epoch()).count();
  return seconds < 0 ? 0.0 : seconds;
}

WallTime wall_time_of_unix_seconds(double seconds) {
  return WallTime(std::chrono::duration_cast<WallTime::duration>(
      std::chrono::duration<double>(seconds)));
}

}  // namespace kiv::core
