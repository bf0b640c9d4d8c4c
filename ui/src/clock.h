// Seconds as 64-bit floats on a monotonic clock. Painting times itself with
// one (the duration of a full paint steers the animation timer); tests pass
// a ManualClock.
#pragma once

#include <chrono>

namespace kiv::ui {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual double now() = 0;
};

// Zero at construction.
class SteadyClock final : public Clock {
 public:
  double now() override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - zero_).count();
  }

 private:
  std::chrono::steady_clock::time_point zero_ = std::chrono::steady_clock::now();
};

class ManualClock final : public Clock {
 public:
  explicit ManualClock(double start = 0) : now_(start) {}
  double now() override { return now_; }
  void set(double t) { now_ = t; }
  void advance(double seconds) { now_ += seconds; }

 private:
  double now_;
};

}  // namespace kiv::ui
