/*
 * Checks scaling on samples of both the duration fields and the plain integer ones.
 */
#include "app/src/online/timeouts.h"

#include <gtest/gtest.h>

namespace kiv::app {
namespace {

using std::chrono::milliseconds;

TEST(TimeoutsTest, ScaledKeepsEveryValueAboveZero) {
  const Timeouts product;
  const Timeouts test = product.scaled(0.01);
  EXPECT_EQ(test.token, milliseconds(200));
  EXPECT_EQ(test.installer, milliseconds(6000));
  EXPECT_EQ(test.connect_cap, milliseconds(300));
  EXPECT_EQ(test.download_lock_ms, 300u);
  // 1000 times 0.00001 would round to 0, so the 1 comes from the lower bound.
  EXPECT_EQ(product.scaled(0.00001).broadcast_read_lock_ms, 1u);
  EXPECT_EQ(product.token, milliseconds(20000));
}

}  // namespace
}  // namespace kiv::app
