// The geometry of the renderers' paths that every backend shares.
#include "ui/src/renderer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kiv::ui {
namespace {

TEST(ArcCentre, FindsTheSmallArcsCentre) {
  struct Case {
    PointF p0, p1;
    float r;
    bool clockwise;
    PointF centre;
  } cases[] = {
      {{90, 0}, {100, 10}, 10, true, {90, 10}},   // top-right corner
      {{100, 70}, {90, 80}, 10, true, {90, 70}},  // bottom-right
      {{0, 10}, {10, 0}, 10, true, {10, 10}},     // top-left
      {{90, 0}, {100, 10}, 10, false, {100, 0}},
  };
  for (const Case& c : cases) {
    const ArcCentre a = arc_centre(c.p0, c.p1, c.r, c.clockwise);
    EXPECT_NEAR(a.centre.x, c.centre.x, 1e-4);
    EXPECT_NEAR(a.centre.y, c.centre.y, 1e-4);
    EXPECT_EQ(a.radius, c.r);
  }
  EXPECT_EQ(arc_centre({0, 0}, {10, 0}, 1, true).radius, 5);  // too small: half the chord
}

// Every arc the windows draw (a rounded corner each way, a half turn, a
// radius grown to the chord) as cubics: points along each piece stay on
// the circle, the pieces join and turn the way the arc does, and the last
// ends at the arc's end.
TEST(ArcAsCubics, FollowTheCircle) {
  struct Case {
    PointF p0, p1;
    float r;
    bool clockwise;
    size_t pieces;
  } cases[] = {
      {{90, 0}, {100, 10}, 10, true, 1},
      {{90, 0}, {100, 10}, 10, false, 1},
      {{0, 10}, {20, 10}, 10, true, 2},  // a half turn over the top
      {{0, 0}, {10, 0}, 1, true, 2},      // grown to half the chord
  };
  for (const Case& c : cases) {
    const ArcCentre arc = arc_centre(c.p0, c.p1, c.r, c.clockwise);
    const std::vector<CubicPiece> pieces = arc_as_cubics(c.p0, c.p1, c.r, c.clockwise);
    ASSERT_EQ(pieces.size(), c.pieces);
    PointF from = c.p0;
    for (const CubicPiece& p : pieces) {
      for (const float t : {0.25f, 0.5f, 0.75f}) {
        const float u = 1 - t;
        const float x = u * u * u * from.x + 3 * u * u * t * p.c1.x + 3 * u * t * t * p.c2.x + t * t * t * p.end.x;
        const float y = u * u * u * from.y + 3 * u * u * t * p.c1.y + 3 * u * t * t * p.c2.y + t * t * t * p.end.y;
        EXPECT_NEAR(std::hypot(x - arc.centre.x, y - arc.centre.y), arc.radius, arc.radius * 0.001f);
        // The side of the chord the arc bulges to: clockwise on screen
        // keeps the centre on the right of the way from p0 to p1.
        const float side = (c.p1.x - c.p0.x) * (y - c.p0.y) - (c.p1.y - c.p0.y) * (x - c.p0.x);
        EXPECT_EQ(side < 0, c.clockwise) << x << "," << y;
      }
      from = p.end;
    }
    EXPECT_EQ(from, c.p1);
  }
  EXPECT_TRUE(arc_as_cubics({5, 5}, {5, 5}, 3, true).empty());
}

}  // namespace
}  // namespace kiv::ui
