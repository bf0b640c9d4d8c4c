/*
 * Checks the placement functions with literal values, most of them in tables whose rows sit on or
 * just past a boundary. No window or clock is needed, since every result depends on the arguments
 * alone. The label or caret value streamed after a check tells which row failed.
 */
#include "candidate/src/placement.h"

#include <gtest/gtest.h>

namespace kiv::candidate {
namespace {

TEST(PlacementTest, DpiScaleNeverBelowOne) {
  EXPECT_FLOAT_EQ(dpi_scale(72), 1.0f);
  EXPECT_FLOAT_EQ(dpi_scale(96), 1.0f);
  EXPECT_FLOAT_EQ(dpi_scale(144), 1.5f);
  EXPECT_FLOAT_EQ(dpi_scale(192), 2.0f);
}

// A fifth of 20 DIPs is 4 and is raised to 6, while a fifth of 60 is 12. The 1.5 scale row shows
// that the height is turned into DIPs before the fifth is taken.
TEST(PlacementTest, CaretClearance) {
  const struct {
    ui::PixelRect caret;
    float scale, v;
  } cases[] = {
      {{0, 200, 2, 220}, 1, 6},       // 20 DIPs
      {{0, 200, 2, 260}, 1, 12},      // 60 DIPs
      {{0, 200, 2, 290}, 1.5f, 12},   // 90 pixels are 60 DIPs
      {{0, 200, 2, 200}, 1, 6},       // empty
      {{0, 220, 2, 200}, 1, 6},       // inverted
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(caret_clearance(c.caret, c.scale), c.v) << c.caret.bottom;
}

// Each value is the style's anchor at font size 18 plus the 14 DIP margin, so 32 for kPerched
// means an anchor of 18.
TEST(PlacementTest, TextColumnOffsets) {
  EXPECT_NEAR(text_column_offset(StyleTag::kGuided, 18), 89.8, 1e-4);
  EXPECT_NEAR(text_column_offset(StyleTag::kWhisper, 18), 74.8, 1e-4);
  EXPECT_NEAR(text_column_offset(StyleTag::kSpotlight, 18), 87.4, 1e-4);
  EXPECT_NEAR(text_column_offset(StyleTag::kPerched, 18), 32, 1e-4);
  EXPECT_NEAR(text_column_offset(StyleTag::kCards, 18), 80, 1e-4);
}

// Going above needs caret top + 8 - 128 to stay at or below the work area's top edge of 0: a caret
// at 200 leaves 80, one at 100 gives -20 and does not fit. One pixel too low means 921 - 8 + 128 =
// 1041, past 1040. With content 1200 the window is 1228 pixels high and fits on neither side.
TEST(PlacementTest, SideOfTheCandidateWindow) {
  const ui::PixelRect work{0, 0, 1920, 1040};
  // content 100 DIPs: the window is 128 pixels high, its edge 8 pixels
  // inside the caret.
  const struct {
    const char* what;
    ui::PixelRect caret;
    float content;
    bool shown, below, above;
  } cases[] = {
      {"fits below", {100, 200, 102, 220}, 100, false, true, false},
      {"just fits below", {100, 900, 102, 920}, 100, false, true, false},  // 920 - 8 + 128 = 1040
      {"one pixel too low", {100, 901, 102, 921}, 100, false, true, true},
      {"sticks above while shown", {100, 200, 102, 220}, 100, true, false, true},
      {"comes back below when hidden", {100, 200, 102, 220}, 100, false, false, false},
      {"above no more when it does not fit", {100, 100, 102, 120}, 100, true, false, false},
      {"fits nowhere stays below", {100, 500, 102, 520}, 1200, false, true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(place_above({c.caret, work, 1, c.content, c.shown, c.below}), c.above) << c.what;
  }
}

// The first line is the one case that needs no fresh show; each later line changes a single input
// from it: shown, style, theme, then side.
TEST(PlacementTest, FreshShowUnlessTheSameShowing) {
  EXPECT_FALSE(needs_fresh_show(true, StyleTag::kCards, StyleTag::kCards, true, true, false, false));
  EXPECT_TRUE(needs_fresh_show(false, StyleTag::kCards, StyleTag::kCards, true, true, false, false));
  EXPECT_TRUE(needs_fresh_show(true, StyleTag::kCards, StyleTag::kGuided, true, true, false, false));
  EXPECT_TRUE(needs_fresh_show(true, StyleTag::kCards, StyleTag::kCards, true, false, false, false));
  EXPECT_TRUE(needs_fresh_show(true, StyleTag::kCards, StyleTag::kCards, true, true, true, false));
}

// Rows three and five differ only in the forced flag: with room on both sides, a panel that is
// above stays there unless the placement is forced.
TEST(PlacementTest, SideOfThePanel) {
  const struct {
    const char* what;
    float below, above, height;
    bool currently_below, forced, goes_below;
  } cases[] = {
      {"fits below", 300, 300, 200, true, false, true},
      {"only fits above", 100, 300, 200, true, false, false},
      {"stays above while it fits", 300, 300, 200, false, false, false},
      {"leaves above when it does not fit there", 300, 100, 200, false, false, true},
      {"forced placement prefers below", 300, 300, 200, false, true, true},
      {"fits nowhere: the larger room", 100, 150, 200, true, false, false},
      {"fits nowhere: a tie goes below", 150, 150, 200, false, false, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(panel_goes_below(c.below, c.above, c.height, c.currently_below, c.forced), c.goes_below)
        << c.what;
  }
}

// The first two rows lose 66.6 and 26.6 from grids of 240 and 200, so both end at 173.4. In the
// third, 240 - 166.6 = 73.4 is raised to the row height of 118; in the last, 23.4 and the row
// height of 40 both lie under the floor of 60.
TEST(PlacementTest, PanelGridLimitKeepsOneRow) {
  const struct {
    const char* what;
    float space, height, grid, least, limit;
  } cases[] = {
      {"a full grid gives up what does not fit", 250, 316.6f, 240, 118, 173.4f},
      {"a shorter grid gives up only as much", 250, 276.6f, 200, 118, 173.4f},
      {"but never its last row", 150, 316.6f, 240, 118, 118},
      {"nor 60", 100, 316.6f, 240, 40, 60},
  };
  for (const auto& c : cases) EXPECT_NEAR(panel_grid_limit(c.space, c.height, c.grid, c.least), c.limit, 1e-3) << c.what;
}

TEST(PlacementTest, ThemeByExactName) {
  const auto system_dark = [] { return true; };
  EXPECT_TRUE(theme_is_dark("dark", {}));
  EXPECT_FALSE(theme_is_dark("light", system_dark));
  EXPECT_TRUE(theme_is_dark("system", system_dark));
  // The capital letter makes this an unknown name, so the system's answer decides, and it is dark
  // here.
  EXPECT_TRUE(theme_is_dark("Light", system_dark));
  EXPECT_FALSE(theme_is_dark("system", [] { return false; }));
  // With no function to ask, the theme counts as light.
  EXPECT_FALSE(theme_is_dark("system", {}));
}

TEST(PlacementTest, NearestMonitor) {
  const Monitor monitors[] = {{{0, 0, 1920, 1080}, {}, 96}, {{1920, 0, 3840, 1080}, {}, 192}};
  EXPECT_EQ(nearest_monitor(monitors, {100, 100}), 0u);
  // x = 1920 is the first monitor's exclusive right edge, so the point lies inside the second and
  // one pixel outside the first.
  EXPECT_EQ(nearest_monitor(monitors, {1920, 100}), 1u);
  EXPECT_EQ(nearest_monitor(monitors, {5000, -50}), 1u);
  // The first monitor is 10 pixels away across and 921 down; the second is equally far down but
  // 1930 across.
  EXPECT_EQ(nearest_monitor(monitors, {-10, 2000}), 0u);
  EXPECT_EQ(nearest_monitor({}, {0, 0}), 0u);
}

}  // namespace
}  // namespace kiv::candidate
