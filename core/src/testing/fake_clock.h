// Clocks for tests: they stand still until the test moves them, or until
// someone sleeps on the monotonic one (which then moves itself on instead of
// waiting). Any thread may read, move and sleep on them.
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
  // `carried`, when given, moves on whenever this clock moves, as a system's
  // wall clock passes time with its monotonic one; it outlives this clock.
  explicit FakeMonotonicClock(FakeWallClock* carried = nullptr) : carried_(carried) {}

  // With a step set, each reading is that step after the last: a stopwatch
  // under which every timed piece of work seems to take that long.
  MonotonicTime now() const override {
    if (step_.load() != 0) move(std::chrono::nanoseconds(step_.load()));
    return MonotonicTime(MonotonicTime::duration(now_.load()));
  }
  // Moves the time on by `duration` instead of waiting, and counts the sleep.
  void sleep_for(std::chrono::milliseconds duration) const override {
    move(duration);
    slept_ += duration.count();
    ++sleeps_;
  }

  void advance(std::chrono::nanoseconds by) { move(by); }
  void set(MonotonicTime time) { now_ = time.time_since_epoch().count(); }
  // The same in seconds, for tests that script animation times; rounded to
  // the clock's nanoseconds.
  void set_seconds(double seconds) { set(monotonic_time_of_seconds(seconds)); }
  void advance_seconds(double seconds) { advance(monotonic_time_of_seconds(seconds).time_since_epoch()); }
  void step_every_reading(std::chrono::nanoseconds step) { step_ = step.count(); }

  // The sleeps so far, and their total.
  int sleeps() const { return sleeps_.load(); }
  std::chrono::milliseconds slept() const { return std::chrono::milliseconds(slept_.load()); }

 private:
  void move(std::chrono::nanoseconds by) const {
    now_ += std::chrono::duration_cast<MonotonicTime::duration>(by).count();
    if (carried_) carried_->advance(by);
  }

  FakeWallClock* carried_;
  mutable std::atomic<MonotonicTime::rep> now_{0};
  std::atomic<std::chrono::nanoseconds::rep> step_{0};
  mutable std::atomic<std::chrono::milliseconds::rep> slept_{0};
  mutable std::atomic<int> sleeps_{0};
};

// A wall and a monotonic clock that pass time together: moving or sleeping
// on the monotonic one moves the wall one as far. For the parts under test
// that read both.
struct FakeClocks {
  explicit FakeClocks(WallTime start = {}) : wall(start) {}
  FakeClocks(const FakeClocks&) = delete;
  FakeClocks& operator=(const FakeClocks&) = delete;

  void advance(std::chrono::nanoseconds by) { monotonic.advance(by); }

  FakeWallClock wall;
  FakeMonotonicClock monotonic{&wall};
};

}  // namespace kiv::core::testing
