// The wall clock and the monotonic clock behind one seam, so that every
// deadline, poll and "now" of the online services can be driven by a fake
// clock in tests. Real programs make one SystemClock in their composition
// root and hand it down by reference.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>

namespace kiv::app {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::chrono::system_clock::time_point wall_now() const = 0;
  virtual std::chrono::steady_clock::time_point monotonic_now() const = 0;
  // Blocks the calling thread; a fake clock only moves its time on.
  virtual void sleep_for(std::chrono::milliseconds duration) = 0;
};

// The system's clocks. Safe on any thread.
class SystemClock final : public Clock {
 public:
  std::chrono::system_clock::time_point wall_now() const override;
  std::chrono::steady_clock::time_point monotonic_now() const override;
  void sleep_for(std::chrono::milliseconds duration) override;
};

// A clock for tests: both times move only when told to or when someone
// sleeps. Safe on any thread.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(std::chrono::system_clock::time_point wall = {});
  std::chrono::system_clock::time_point wall_now() const override;
  std::chrono::steady_clock::time_point monotonic_now() const override;
  void sleep_for(std::chrono::milliseconds duration) override;

  void set_wall(std::chrono::system_clock::time_point wall);
  void advance(std::chrono::nanoseconds by);
  // The total of every sleep so far.
  std::chrono::milliseconds slept() const;

 private:
  mutable std::mutex mutex_;
  std::chrono::system_clock::time_point wall_;
  std::chrono::steady_clock::time_point monotonic_{};
  std::chrono::milliseconds slept_{0};
};

// Whole seconds since 1970-01-01 00:00 UTC, fractions dropped; a time before
// 1970 gives 0.
uint64_t unix_seconds(std::chrono::system_clock::time_point time);
uint64_t unix_now(const Clock& clock);

}  // namespace kiv::app
