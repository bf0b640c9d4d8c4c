// The wall clock and the monotonic clock behind one seam, so that every
// deadline, poll and "now" of the online services can be driven by a fake
// clock in tests. The two times are the engine's own clock seams
// (core/src/platform/clock.h), so that engine parts handed wall() read the
// same time as the companion; this seam adds the sleep that the waits and
// polls need. Real programs make one SystemClock in their composition root
// and hand it down by reference.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>

#include "core/src/platform/clock.h"
#include "core/src/testing/fake_clock.h"

namespace kiv::app {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual const core::WallClock& wall() const = 0;
  virtual const core::MonotonicClock& monotonic() const = 0;
  // Blocks the calling thread; a fake clock only moves its time on.
  virtual void sleep_for(std::chrono::milliseconds duration) = 0;

  std::chrono::system_clock::time_point wall_now() const { return wall().now(); }
  std::chrono::steady_clock::time_point monotonic_now() const { return monotonic().now(); }
};

// The system's clocks. Safe on any thread.
class SystemClock final : public Clock {
 public:
  const core::WallClock& wall() const override { return wall_; }
  const core::MonotonicClock& monotonic() const override { return monotonic_; }
  void sleep_for(std::chrono::milliseconds duration) override;

 private:
  core::SystemWallClock wall_;
  core::SystemMonotonicClock monotonic_;
};

// A clock for tests: both times move only when told to or when someone
// sleeps. Safe on any thread.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(std::chrono::system_clock::time_point wall = {}) : wall_(wall) {}
  const core::WallClock& wall() const override { return wall_; }
  const core::MonotonicClock& monotonic() const override { return monotonic_; }
  void sleep_for(std::chrono::milliseconds duration) override;

  void set_wall(std::chrono::system_clock::time_point wall) { wall_.set(wall); }
  void advance(std::chrono::nanoseconds by);
  // The total of every sleep so far.
  std::chrono::milliseconds slept() const;

 private:
  core::testing::FakeWallClock wall_;
  core::testing::FakeMonotonicClock monotonic_;
  mutable std::mutex mutex_;
  std::chrono::milliseconds slept_{0};
};

// Whole seconds since 1970-01-01 00:00 UTC, fractions dropped; a time before
// 1970 gives 0.
uint64_t unix_seconds(std::chrono::system_clock::time_point time);
uint64_t unix_now(const Clock& clock);

}  // namespace kiv::app
