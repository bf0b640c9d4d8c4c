// Clocks for tests: both stand still until the test moves them. Any thread
// may read them.
#pragma once

#include <atomic>
#include <chrono>

#include "core/src/platform/clock.h"

namespace kiv::core::testing {

class FakeWallClock final : public WallClock {
 public:
  explicit FakeWallClock(WallTime start = {}) : now_(start.time_since_epoch().count()) {}
  // At `unix_seconds` after 1970.
  explicit FakeWallClock(double unix_seconds)
      : FakeWallClock(wall_time_of_unix_seconds(unix_seconds)) {}

  WallTime now() const override { return WallTime(WallTime::duration(now_.load())); }
  void set(WallTime time) { now_ = time.time_since_epoch().count(); }
  void advance(std::chrono::nanoseconds by) {
    now_ += std::chrono::duration_cast<WallTime::duration>(by).count();
  }

 private:
  std::atomic<WallTime::rep> now_;
};

class FakeMonotonicClock final : public MonotonicClock {
 public:
  MonotonicTime now() const override { return MonotonicTime(MonotonicTime::duration(now_.load())); }
  void advance(std::chrono::nanoseconds by) {
    now_ += std::chrono::duration_cast<MonotonicTime::duration>(by).count();
  }

 private:
  std::atomic<MonotonicTime::rep> now_{0};
};

}  // namespace kiv::core::testing
