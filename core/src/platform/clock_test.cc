/*
 * Pins the conversions between wall times and Unix seconds, then the behaviour that other tests
 * rely on from the fake clocks, and last reads the system clocks. The fakes move only by what the
 * test does to them, so exact times can be expected; the system clocks allow only inequalities.
 */
#include "core/src/platform/clock.h"

#include <gtest/gtest.h>

#include "core/src/testing/fake_clock.h"

namespace kiv::core {
namespace {

TEST(Clock, UnixSecondsKeepTheirFractionAndStopAtZero) {
  EXPECT_NEAR(unix_seconds(wall_time_of_unix_seconds(1700000000.25)), 1700000000.25, 1e-6);
  EXPECT_EQ(unix_seconds(WallTime{}), 0.0);
  // Times before the epoch read as zero in the floating form too, never as a negative number.
  EXPECT_EQ(unix_seconds(WallTime{} - std::chrono::seconds(5)), 0.0);
}

TEST(Clock, WholeUnixSecondsDropFractionsAndClampBefore1970) {
  using namespace std::chrono;
  const WallTime epoch{};
  EXPECT_EQ(whole_unix_seconds(epoch + milliseconds(900)), 0u);
  EXPECT_EQ(whole_unix_seconds(epoch + milliseconds(1999)), 1u);
  // The whole seconds are unsigned: without the clamp, a time just before the epoch could wrap to
  // a huge number.
  EXPECT_EQ(whole_unix_seconds(epoch - milliseconds(1)), 0u);
  EXPECT_EQ(whole_unix_seconds(epoch - hours(24 * 365)), 0u);
  EXPECT_EQ(whole_unix_seconds(epoch + seconds(1700000000)), 1700000000u);
}

TEST(Clock, FakesStandStillUntilMoved) {
  testing::FakeWallClock wall(1.7e9);
  testing::FakeMonotonicClock monotonic;
  const MonotonicTime start = monotonic.now();
  EXPECT_EQ(unix_seconds(wall.now()), 1.7e9);
  wall.advance(std::chrono::milliseconds(1500));
  monotonic.advance(std::chrono::seconds(2));
  EXPECT_NEAR(unix_seconds(wall.now()), 1.7e9 + 1.5, 1e-6);
  EXPECT_EQ(monotonic.now() - start, std::chrono::seconds(2));
  wall.set(wall_time_of_unix_seconds(5));
  EXPECT_EQ(unix_seconds(wall.now()), 5.0);
}

TEST(Clock, AFakeMonotonicClockMovesItselfWhenSleptOnOrSteppedAndCarriesAWallClock) {
  using namespace std::chrono;
  testing::FakeClocks clocks(wall_time_of_unix_seconds(100));
  const MonotonicTime start = clocks.monotonic.now();
  clocks.monotonic.sleep_for(milliseconds(1500));
  // 100 s plus a sleep of 1.5 s is 101.5 s, which drops to 101.
  EXPECT_EQ(whole_unix_seconds(clocks.wall.now()), 101u);
  EXPECT_EQ(clocks.monotonic.now() - start, milliseconds(1500));
  clocks.advance(seconds(2));
  // 101.5 s plus 2 s is 103.5 s, so 103; this advance moves both clocks but is not counted as
  // sleep below.
  EXPECT_EQ(whole_unix_seconds(clocks.wall.now()), 103u);
  clocks.monotonic.sleep_for(milliseconds(0));
  EXPECT_EQ(clocks.monotonic.slept(), milliseconds(1500));
  // A sleep of zero adds no time but still counts as a sleep.
  EXPECT_EQ(clocks.monotonic.sleeps(), 2);

  // Seconds scripted as floats come back as the same floats.
  testing::FakeMonotonicClock stopwatch;
  stopwatch.set_seconds(0.29);
  EXPECT_EQ(monotonic_seconds(stopwatch.now()), 0.29);
  stopwatch.advance_seconds(0.05);
  EXPECT_EQ(monotonic_seconds(stopwatch.now()), 0.34);
  stopwatch.step_every_reading(milliseconds(8));
  const double first = monotonic_seconds(stopwatch.now());
  // Each reading moves the clock by the step, so two readings in a row differ by one step of 8 ms.
  EXPECT_DOUBLE_EQ(monotonic_seconds(stopwatch.now()) - first, 0.008);
}

TEST(Clock, TheSystemClocksMoveForward) {
  SystemMonotonicClock monotonic;
  const MonotonicTime a = monotonic.now();
  // Two readings may fall in the same tick, so equal times are accepted.
  EXPECT_LE(a, monotonic.now());
  EXPECT_GT(unix_seconds(SystemWallClock().now()), 1.6e9);
}

}  // namespace
}  // namespace kiv::core
