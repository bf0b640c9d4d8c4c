// The two clocks the engine and its hosts read, each behind a seam of its
// own, so that every "now", date, idle limit and deadline can be driven by a
// fake clock in tests (core/src/testing/fake_clock.h). A composition root
// makes the system clocks and hands them down; nothing else reads the time.
//
// The wall clock tells dates and times a person sees and files record (it
// may jump when the user sets it); the monotonic clock measures durations,
// deadlines, animations and paint times, and waits between the tries of a
// poll. Both may be read from any thread. This is the only clock seam of the
// house: the engine, the text service, the pop-ups and the companion all
// take these.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

namespace kiv::core {

using WallTime = std::chrono::system_clock::time_point;
using MonotonicTime = std::chrono::steady_clock::time_point;

class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual WallTime now() const = 0;
};

class MonotonicClock {
 public:
  virtual ~MonotonicClock() = default;
  virtual MonotonicTime now() const = 0;
  // Blocks the calling thread for `duration`. A fake clock moves its own
  // time on instead, so that a poll or a retry under test takes no time.
  // Const as reading is: waiting changes nothing the holder owns.
  virtual void sleep_for(std::chrono::milliseconds duration) const = 0;
};

class SystemWallClock final : public WallClock {
 public:
  WallTime now() const override;
};

class SystemMonotonicClock final : public MonotonicClock {
 public:
  MonotonicTime now() const override;
  void sleep_for(std::chrono::milliseconds duration) const override;
};

// New handles on the system's clocks, for composition roots and the default
// arguments of the engine's parts.
std::shared_ptr<const WallClock> system_wall_clock();
std::shared_ptr<const MonotonicClock> system_monotonic_clock();

// Seconds since 1970-01-01 00:00 UTC with their fraction; a time before
// 1970 gives 0.
double unix_seconds(WallTime time);
WallTime wall_time_of_unix_seconds(double seconds);
// The same in whole seconds, the fraction dropped; a time before 1970
// gives 0.
uint64_t whole_unix_seconds(WallTime time);

// Seconds on the monotonic clock's own scale (from a start of its own) as a
// float: what animations and paint timings count in. The way back rounds to
// the nearest tick, so that a time scripted as 0.29 reads back as 0.29.
double monotonic_seconds(MonotonicTime time);
MonotonicTime monotonic_time_of_seconds(double seconds);

}  // namespace kiv::core
