/*
 * Checks how unix_seconds rounds around 1970 and what moves the fake clock.
 */
#include "app/src/online/clock.h"

#include <gtest/gtest.h>

namespace kiv::app {
namespace {

using namespace std::chrono;

TEST(ClockTest, UnixSecondsDropFractionsAndClampBefore1970) {
  const system_clock::time_point epoch{};
  EXPECT_EQ(unix_seconds(epoch + milliseconds(900)), 0u);
  EXPECT_EQ(unix_seconds(epoch + milliseconds(1999)), 1u);
  // Truncation alone would turn -1 ms into 0; the next line, a year back, is the one that needs
  // the clamp.
  EXPECT_EQ(unix_seconds(epoch - milliseconds(1)), 0u);
  EXPECT_EQ(unix_seconds(epoch - hours(24 * 365)), 0u);
  EXPECT_EQ(unix_seconds(epoch + seconds(1700000000)), 1700000000u);
}

TEST(ClockTest, FakeClockMovesOnlyWhenAskedOrSleeping) {
  FakeClock clock(system_clock::time_point{} + seconds(100));
  const auto start = clock.monotonic_now();
  EXPECT_EQ(unix_now(clock), 100u);
  clock.sleep_for(milliseconds(1500));
  // 100 s plus 1.5 s is 101.5 s, cut to 101.
  EXPECT_EQ(unix_now(clock), 101u);
  EXPECT_EQ(clock.monotonic_now() - start, milliseconds(1500));
  clock.advance(seconds(2));
  EXPECT_EQ(unix_now(clock), 103u);
  // The two seconds from advance() are no sleep and stay out of the total.
  EXPECT_EQ(clock.slept(), milliseconds(1500));
}

}  // namespace
}  // namespace kiv::app
