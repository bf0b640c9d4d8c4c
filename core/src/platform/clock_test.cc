#include "core/src/platform/clock.h"

#include <gtest/gtest.h>

#include "core/src/testing/fake_clock.h"

namespace kiv::core {
namespace {

TEST(Clock, UnixSecondsKeepTheirFractionAndStopAtZero) {
  EXPECT_NEAR(unix_seconds(wall_time_of_unix_seconds(1700000000.25)), 1700000000.25, 1e-6);
  EXPECT_EQ(unix_seconds(WallTime{}), 0.0);
  EXPECT_EQ(unix_seconds(WallTime{} - std::chrono::seconds(5)), 0.0);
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

TEST(Clock, TheSystemClocksMoveForward) {
  SystemMonotonicClock monotonic;
  const MonotonicTime a = monotonic.now();
  EXPECT_LE(a, monotonic.now());
  EXPECT_GT(unix_seconds(SystemWallClock().now()), 1.6e9);
}

}  // namespace
}  // namespace kiv::core
