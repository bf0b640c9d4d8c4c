/*
 * Tests the guarded window state and the conversion from logical to device pixels. Accesses are
 * tested for truth before use, since a refused one yields nothing; a granted one is dereferenced
 * twice, first to the access and then to the state.
 */
#include "osk/src/state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kiv::osk {
namespace {

TEST(StateCell, StartsWithTheEmptyValue) {
  OskStateCell cell;
  const auto state = cell.read();
  ASSERT_TRUE(state);
  EXPECT_FALSE((*state)->pressed);
  EXPECT_TRUE((*state)->keys.empty());
  EXPECT_TRUE((*state)->headers.empty());
  EXPECT_EQ((*state)->client_width, 0);
  EXPECT_EQ((*state)->client_height, 0);
  EXPECT_EQ((*state)->scale, 0.0f);
}

TEST(StateCell, ReadersShareAndAccessesAreGivenBack) {
  OskStateCell cell;
  OskState board;
  board.scale = 1.5f;
  board.headers.push_back({"H", 1, 2});
  **cell.write() = std::move(board);
  {
    // Two reads may overlap. Both end with this block, which the write after it relies on.
    const auto a = cell.read();
    const auto b = cell.read();
    EXPECT_EQ((*a)->scale, 1.5f);
    EXPECT_EQ((*b)->headers.size(), 1u);
  }
  (*cell.write())->pressed = 3;
  // The write above was a temporary, given back at the end of its statement, so this read is
  // granted.
  EXPECT_EQ((*cell.read())->pressed, 3u);
}

// A refused access yields nothing and leaves the state as it was; the
// handler that asked drops its message (controller_test.cc).
TEST(StateCell, OverlappingAccessesAndAReleasedCellAreRefused) {
  OskStateCell cell;
  (*cell.write())->scale = 2.0f;
  {
    const auto r = cell.read();
    EXPECT_FALSE(cell.write());
  }
  {
    const auto w = cell.write();
    EXPECT_FALSE(cell.read());
    EXPECT_FALSE(cell.write());
  }
  // The refused writes changed nothing, and both blocks have given their accesses back.
  EXPECT_EQ((*cell.read())->scale, 2.0f);
  EXPECT_TRUE(cell.clear());
  EXPECT_FALSE(cell.read());
  EXPECT_FALSE(cell.write());
}

TEST(DeviceValue, TruncatesAndSaturates) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const int32_t max = std::numeric_limits<int32_t>::max();
  const int32_t min = std::numeric_limits<int32_t>::min();
  // 11 at 1.25 is 13.75 and gives 13; -7 at 1.5 is -10.5 and gives -10, toward zero. The largest
  // int32_t rounds up to 2^31 as a float, so even scale 1.0 needs the saturation, while 2147483520
  // is exact as a float and passes unchanged.
  struct Case {
    int32_t v;
    float scale;
    int32_t device;
  } cases[] = {
      {8, 1.25f, 10},       {13, 1.75f, 22},   {11, 1.5f, 16},      {11, 1.25f, 13},
      {815, 1.5f, 1222},    {401, 1.5f, 601},  {815, 1.25f, 1018},  {-7, 1.5f, -10},
      {815, 0.0f, 0},       {1, nan, 0},       {1, inf, max},       {-1, inf, min},
      {max, 1.0f, max},     {min, 1.0f, min},  {max, 2.0f, max},    {min, 2.0f, min},
      {2147483520, 1.0f, 2147483520},
  };
  for (const Case& c : cases) EXPECT_EQ(device_value(c.v, c.scale), c.device) << c.v << " at " << c.scale;
  EXPECT_EQ(scale_from_dpi(96), 1.0f);
  EXPECT_EQ(scale_from_dpi(120), 1.25f);
  EXPECT_EQ(scale_from_dpi(144), 1.5f);
  EXPECT_EQ(scale_from_dpi(0), 0.0f);
}

}  // namespace
}  // namespace kiv::osk
