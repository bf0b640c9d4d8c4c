/*
 * Checks the animation code at hand-picked times, passed in as plain seconds so that nothing has
 * to wait. Fixture feeds scenes to update_scene and reads the transitions it leaves behind;
 * Painting adds a canvas with a recording renderer and a presenter, so a test can see which path
 * paint_window took and whether a frame was presented. Expected end times are the update's time
 * plus the movement's duration, such as 1 + 0.16 for a fade-out. Updates within a test go forwards
 * in time, because each builds on the state the last one left.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/src/testing/fake_clock.h"
#include "ui/src/animated_window.h"
#include "ui/src/testing/recording_renderer.h"
#include "ui/src/testing/scenes.h"

namespace kiv::ui {
namespace {

using testing::RecordingRenderer;
using testing::item;
using testing::mascot_item;

// An independent solve in double precision.
double reference_ease(const Easing& c, double u) {
  // One coordinate of a cubic Bezier curve whose end points are fixed at 0 and 1.
  const auto b = [](double s, double p1, double p2) {
    return s * s * s + 3 * s * s * (1 - s) * p2 + 3 * s * (1 - s) * (1 - s) * p1;
  };
  double lo = 0, hi = 1;
  // Searches for the s whose x equals u, which works because x rises with s; the y at that s is
  // the answer. Sixty halvings narrow s to 2^-60, finer than the tolerance by far.
  for (int i = 0; i < 60; ++i) {
    const double m = (lo + hi) / 2;
    (b(m, c.x1, c.x2) < u ? lo : hi) = m;
  }
  return b((lo + hi) / 2, c.y1, c.y2);
}

// The ends are compared exactly: an ease that finished a little short of 1 would leave rectangles
// beside their targets. NaN counts as not yet begun.
TEST(Easing, MatchesTheCurveAndClampsItsInput) {
  for (const Easing& curve : {kShowCurve, kHideCurve, kMoveCurve}) {
    for (double u : {0.05, 0.25, 0.5, 0.75, 0.95}) {
      EXPECT_NEAR(ease(curve, u), reference_ease(curve, u), 2e-6) << u;
    }
    EXPECT_EQ(ease(curve, -3), 0.0f);
    EXPECT_EQ(ease(curve, 0), 0.0f);
    EXPECT_EQ(ease(curve, 1), 1.0f);
    EXPECT_EQ(ease(curve, 7), 1.0f);
    EXPECT_EQ(ease(curve, NAN), 0.0f);
  }
  EXPECT_EQ(ease_since(kMoveCurve, 5, kNever, 0.4), 1.0f);  // no move: at its end
}

// Each update shows a window 200 DIPs wide at scale 1, below a caret 20 pixels high. t() throws
// when the key has no transition, which ends the test there.
struct Fixture : ::testing::Test {
  Fixture() {
    w.work_area = {0, 0, 1000, 800};
    w.anchor = {100, 100, 102, 120};
  }
  void update(std::vector<SceneItem> items, double now, bool reset = false, float height = 100,
              std::optional<Highlight> hl = std::nullopt, bool changed = false) {
    update_scene(w, Scene{std::move(items), std::move(hl)}, 200, height, now, reset, changed);
  }
  const ItemTransition& t(const std::string& key) { return w.transitions.at(key); }
  AnimatedWindow w;
};

using WindowUpdate = Fixture;

TEST_F(WindowUpdate, AFutureEntranceIsInvisibleAndFullyOffset) {
  SceneItem row = item("row:a", {0, 0, 50, 20});
  // A delay of 0.2 and a slide of 5: shown at 1, the row waits until 1.2 and then takes 0.36 s, so
  // 1.38 is midway and 1.56 the end.
  row.entrance = Entrance{0.2, 5};
  update({row}, 1, true);
  for (double now : {1.0, 1.1, 1.2}) {
    const ItemFade f = item_fade_at(t("row:a"), now);
    EXPECT_EQ(f.opacity, 0.0f) << now;
    EXPECT_EQ(f.slide, 5.0f) << now;
  }
  const ItemFade mid = item_fade_at(t("row:a"), 1.38);
  EXPECT_GT(mid.opacity, 0.0f);
  EXPECT_LT(mid.slide, 5.0f);
  const ItemFade end = item_fade_at(t("row:a"), 1.56);
  EXPECT_EQ(end.opacity, 1.0f);
  EXPECT_EQ(end.slide, 0.0f);
}

TEST_F(WindowUpdate, AMovedRowGlidesFromWhereItIs) {
  update({item("row:a", {0, 0, 50, 20})}, 0, true);
  update({item("row:a", {0, 100, 50, 20})}, 1);
  EXPECT_EQ(t("row:a").move_start, 1);
  const RectF halfway = item_rect_at(t("row:a"), 1.2);
  ASSERT_GT(halfway.y, 0);
  ASSERT_LT(halfway.y, 100);
  // The new destination arrives in mid-glide, so the glide starts over from the halfway rectangle
  // at 1.2 and is done 0.4 s later, at 1.6.
  update({item("row:a", {0, 50, 50, 20})}, 1.2);
  EXPECT_EQ(t("row:a").from, halfway);  // no jump
  EXPECT_EQ(item_rect_at(t("row:a"), 1.2), halfway);
  EXPECT_EQ(item_rect_at(t("row:a"), 1.6).y, 50);
  update({item("row:a", {0, 50, 50, 20})}, 1.3);  // left where it was: the glide goes on
  EXPECT_EQ(t("row:a").move_start, 1.2);
}

TEST_F(WindowUpdate, AVanishedRowFadesOutAndCanComeBack) {
  update({item("row:a", {0, 0, 50, 20}), item("row:b", {0, 30, 50, 20})}, 0, true);
  update({item("row:a", {0, 0, 50, 20})}, 1);
  ASSERT_EQ(w.leaving.size(), 1u);
  EXPECT_EQ(w.leaving[0].item.key, "row:b");
  // The fade-out lasts 0.16 s from the update at 1. The entry stays in w.leaving even after that,
  // until a paint removes it.
  EXPECT_GT(item_fade_at(w.leaving[0].transition, 1.08).opacity, 0.0f);
  EXPECT_EQ(item_fade_at(w.leaving[0].transition, 1.16).opacity, 0.0f);
  EXPECT_EQ(transitions_end(w), 1.16);

  // row:b returns 0.05 s into its fade. It must go from w.leaving back to the map with a fresh
  // transition, not one still marked as disappearing.
  update({item("row:a", {0, 0, 50, 20}), item("row:b", {0, 30, 50, 20})}, 1.05);
  EXPECT_TRUE(w.leaving.empty());
  EXPECT_FALSE(t("row:b").disappear_active);

  // The row leaves again at 2, so its fade is over at 2.16 and the paint at 2.17 prunes it.
  update({item("row:a", {0, 0, 50, 20})}, 2);
  RecordingRenderer* r = new RecordingRenderer;
  testing::TableGlyphSource glyphs;
  FakeTextEngine text;
  Canvas canvas(std::unique_ptr<Renderer>(r), text, glyphs);
  LastFramePresenter presenter;
  core::testing::FakeMonotonicClock clock;
  (void)paint_window(w, canvas, presenter, clock, 2.17);
  EXPECT_TRUE(w.leaving.empty());
}

TEST_F(WindowUpdate, AShorterListKeepsItsHeightForAWhile) {
  RecordingRenderer* r = new RecordingRenderer;
  testing::TableGlyphSource glyphs;
  FakeTextEngine text;
  Canvas canvas(std::unique_ptr<Renderer>(r), text, glyphs);
  LastFramePresenter presenter;
  core::testing::FakeMonotonicClock clock;
  update({item("a", {0, 0, 10, 10})}, 0, true, 200);
  // Shrinking at 1 holds the old height for 0.45 s. 1.44 falls just before the deadline; 1.45
  // itself already counts as reached.
  update({item("a", {0, 0, 10, 10})}, 1, false, 100);
  EXPECT_EQ(w.surface_size.h, 200);
  ASSERT_TRUE(w.resize_hold);
  EXPECT_DOUBLE_EQ(*w.resize_hold, 1.45);
  (void)paint_window(w, canvas, presenter, clock, 1.44);
  EXPECT_EQ(w.surface_size.h, 200);
  EXPECT_EQ(presenter.frame().height, 200u);
  (void)paint_window(w, canvas, presenter, clock, 1.45);
  EXPECT_EQ(w.surface_size.h, 100);
  EXPECT_EQ(presenter.frame().height, 100u);
  update({item("a", {0, 0, 10, 10})}, 2, false, 300);  // a longer list grows at once
  EXPECT_EQ(w.surface_size.h, 300);
  EXPECT_FALSE(w.resize_hold);
}

TEST_F(WindowUpdate, TheHighlightGlidesBetweenRows) {
  const Highlight on_a{"row:a", {}, {}, std::nullopt}, on_b{"row:b", {}, {}, std::nullopt};
  const std::vector<SceneItem> rows = {item("row:a", {0, 0, 50, 20}), item("row:b", {0, 30, 50, 20})};
  update(rows, 0, true, 100, on_a);
  EXPECT_EQ(highlight_rect(w, 0), (RectF{0, 0, 50, 20}));
  update(rows, 1, false, 100, on_b);
  EXPECT_EQ(w.highlight->glide_duration, kHighlightSeconds);
  // The glide starts on row:a at 1 and reaches row:b 0.24 s later.
  EXPECT_EQ(highlight_rect(w, 1)->y, 0);
  EXPECT_EQ(highlight_rect(w, 1.24)->y, 30);
  // `changed` selects the longer glide of 0.4 s, so movement ends at 2.4.
  update(rows, 2, false, 100, on_a, /*changed=*/true);
  EXPECT_EQ(w.highlight->glide_duration, kHighlightChangedSeconds);
  EXPECT_EQ(transitions_end(w), 2.4);
  // No item has this key, so there is no transition to take a rectangle from, although w.highlight
  // itself is set.
  update(rows, 3, false, 100, Highlight{"row:gone", {}, {}, std::nullopt});
  EXPECT_FALSE(highlight_rect(w, 3));
}

TEST_F(WindowUpdate, SelectionFadesItsColour) {
  update({item("row:a", {0, 0, 50, 20})}, 0, true);
  SceneItem selected = item("row:a", {0, 0, 50, 20});
  selected.selected = true;
  // The rectangle stays the same, so the colour fade is all that runs: 1 + 0.24.
  update({selected}, 1);
  EXPECT_EQ(selected_value_at(t("row:a"), 1), 0.0f);
  EXPECT_EQ(selected_value_at(t("row:a"), 1.24), 1.0f);
  EXPECT_DOUBLE_EQ(transitions_end(w), 1.24);
}

TEST(WindowPosition, CandidateWindowKeepsItsGapFromTheCaret) {
  struct Case {
    PixelRect caret;
    float scale;
    bool below;
    PixelPoint expected;
  } cases[] = {
      // A 20-DIP caret: v = 6, the top lies 8 DIPs above the caret's bottom.
      {{300, 100, 302, 120}, 1, true, {300 - 40, 112}},
      // A 60-DIP caret: v = 12, 2 DIPs.
      {{300, 100, 302, 160}, 1, true, {300 - 40, 158}},
      {{300, 100, 302, 120}, 1.5f, true, {300 - 60, 108}},
      // Above: the window's bottom lies 8 DIPs below the caret's top.
      {{300, 400, 302, 420}, 1, false, {300 - 40, 400 + 8 - 100}},
      // Pushed left at the work area's right edge, never past its left.
      {{990, 100, 992, 120}, 1, true, {1000 - 200, 112}},
      {{5, 100, 7, 120}, 1, true, {0, 112}},
  };
  for (const Case& c : cases) {
    AnimatedWindow w;
    w.work_area = {0, 0, 1000, 800};
    w.anchor = c.caret;
    w.scale = c.scale;
    w.below = c.below;
    // In DIPs, so at scale 1.5 it becomes 60 pixels. There the caret is about 13 DIPs high, the
    // gap stays 6, and d = 1.5 x 8 = 12 puts the top at 120 - 12 = 108.
    w.text_column_offset = 40;
    w.surface_size = {200 / c.scale, 100 / c.scale};
    target_position(w);
    EXPECT_EQ(w.target, c.expected) << c.caret.left << " " << c.scale;
  }
}

TEST(WindowPosition, ThePanelSitsSixDipsFromItsAnchorAndGlides) {
  AnimatedWindow w;
  w.panel = true;
  w.work_area = {0, 0, 1000, 800};
  w.anchor = {300, 100, 500, 150};
  update_scene(w, Scene{{testing::item("a", {0, 0, 10, 10})}, std::nullopt}, 200, 100, 0, true, false);
  // The content begins 14 inside the window, at 142 + 14 = 156, six below the anchor's bottom.
  EXPECT_EQ(w.target, (PixelPoint{286, 150 + 6 - 14}));
  w.below = false;
  target_position(w);
  // The window spans 8 to 108, so its content ends at 94, six above the anchor's top.
  EXPECT_EQ(w.target, (PixelPoint{286, 100 + 14 - 100 - 6}));
  // Puts the stored target back to y 142, because update_scene starts the glide from it.
  w.below = true;
  target_position(w);
  w.anchor = {400, 100, 600, 150};
  update_scene(w, Scene{{testing::item("a", {0, 0, 10, 10})}, std::nullopt}, 200, 100, 1, false, false);
  ASSERT_TRUE(w.glide);
  EXPECT_EQ(window_position(w, 1, w.target), (PixelPoint{286, 142}));
  EXPECT_EQ(window_position(w, 1.4, w.target), (PixelPoint{386, 142}));
  EXPECT_DOUBLE_EQ(transitions_end(w), 1.4);
}

TEST(WindowShow, FadesAndSlidesTowardsTheAnchor) {
  AnimatedWindow w;
  update_scene(w, Scene{{testing::item("a", {0, 0, 10, 10})}, std::nullopt}, 100, 50, 0, true, false);
  EXPECT_EQ(transition_value(w, 0), 0.0f);
  // At progress 0 the content lies the full 5 DIPs further down: 14 + 5 = 19.
  EXPECT_EQ(content_origin(w, 0), (PointF{14, 19}));
  EXPECT_EQ(transition_value(w, 0.36), 1.0f);
  EXPECT_EQ(content_origin(w, 0.36), (PointF{14, 14}));
  w.phase = Phase::kHiding;
  w.hide_since = 1;
  w.hide_from_opacity = 0.8f;
  EXPECT_FLOAT_EQ(transition_value(w, 1), 0.8f);
  EXPECT_EQ(transition_value(w, 1.16), 0.0f);
  EXPECT_DOUBLE_EQ(transitions_end(w), 1.16);
}

// Times are fractions of the 8-second cycle. The pose just before 8 and at 8 must nearly agree, or
// the mascot would jump at each repeat.
TEST(MascotPose, BlinksLooksAroundAndWrapsWithoutAJump) {
  EXPECT_NEAR(mascot_pose(0.43 * 8).openness, 0.06f, 1e-5);
  EXPECT_EQ(mascot_pose(0.2 * 8).openness, 1.0f);
  EXPECT_NEAR(mascot_pose(0.66 * 8).tilt, 5.0f, 1e-5);
  EXPECT_NEAR(mascot_pose(0.29 * 8).tilt, -5.0f, 1e-5);
  const MascotPose before = mascot_pose(8 - 1e-6), after = mascot_pose(8);
  EXPECT_NEAR(before.tilt, after.tilt, 1e-3);
  EXPECT_NEAR(before.gaze_x, after.gaze_x, 1e-3);
  EXPECT_NEAR(before.sway_x, after.sway_x, 1e-3);
}

TEST(Palette, HoldsBothThemes) {
  const Palette dark = palette_for_theme(true), light = palette_for_theme(false);
  EXPECT_EQ(dark.shadow_strength, 0.45f);
  EXPECT_EQ(light.shadow_strength, 0.14f);
  EXPECT_EQ(dark.colors[9], rgb_hex(0x12A3EA, 0.22f));
  EXPECT_EQ(light.colors[3], rgb_hex(0xFFFFFF));
  EXPECT_EQ(dark.colors[3], rgb_hex(0x192E3F));
}

struct Painting : Fixture {
  Painting() : canvas(std::unique_ptr<Renderer>(renderer), text, glyphs) {
    // A stopwatch that moves on by 8 ms at every reading.
    clock.step_every_reading(std::chrono::milliseconds(8));
  }
  PaintOutcome paint(double now) { return paint_window(w, canvas, presenter, clock, now); }
  // Declared before `canvas`, as are text and glyphs: members are initialised in order of
  // declaration, and the canvas is built from these. The canvas takes ownership of the renderer,
  // so this pointer is only for looking in.
  RecordingRenderer* renderer = new RecordingRenderer;
  FakeTextEngine text;
  testing::TableGlyphSource glyphs;
  Canvas canvas;
  LastFramePresenter presenter;
  core::testing::FakeMonotonicClock clock;
};

// The entrance runs until 0.36, so the paint at 0.1 is a full one. The first idle paint saves a
// frame; the second finds no animated item, hence no damage, and presents nothing.
TEST_F(Painting, TakesTheFullIdleAndUnchangedPaths) {
  update({item("a", {0, 0, 10, 10})}, 0, true);
  EXPECT_EQ(paint(0.1), PaintOutcome::kFull);
  // A full paint reads the stopwatch twice, one 8 ms step apart.
  EXPECT_DOUBLE_EQ(w.last_full_paint, 0.008);
  EXPECT_EQ(presenter.alpha(), std::lround(ease(kShowCurve, 0.1 / 0.36) * 255));
  EXPECT_EQ(paint(1), PaintOutcome::kIdleFrame);
  EXPECT_EQ(presenter.alpha(), 255);
  const int presented = presenter.count();
  EXPECT_EQ(paint(1.1), PaintOutcome::kUnchanged);
  EXPECT_EQ(presenter.count(), presented);
  // A glyph notice clears the idle flag: the next frame is drawn whole.
  w.previous_idle = false;
  EXPECT_EQ(paint(1.2), PaintOutcome::kIdleFrame);
}

TEST_F(Painting, RecomposesAMascotOverTheSavedFrame) {
  update({item("bubble", {0, 0, 100, 60}, 0), mascot_item("crown", {0, 0, 30, 30})}, 0, true);
  EXPECT_EQ(paint(1), PaintOutcome::kIdleFrame);
  const size_t ops = renderer->ops().size();
  // The mascot's box is 70 x 74 = 5180 pixels after growing and clamping, under half of the 200 x
  // 100 surface, so only that part is recomposed.
  EXPECT_EQ(paint(1.05), PaintOutcome::kRecomposed);
  EXPECT_EQ(renderer->ops().size(), ops);  // no drawing on the window's renderer
  EXPECT_EQ(presenter.count(), 2);
}

TEST_F(Painting, AFailedFrameIsNotPresented) {
  update({item("a", {0, 0, 10, 10})}, 0, true);
  renderer->fail_end = true;
  EXPECT_EQ(paint(0.1), PaintOutcome::kFailed);
  // This paint is idle: its static pass fails, and the full path it falls back to fails as well,
  // so no frame may be saved.
  EXPECT_EQ(paint(1), PaintOutcome::kFailed);
  EXPECT_FALSE(canvas.software().idle_frame);
  EXPECT_EQ(presenter.count(), 0);
  renderer->fail_begin = true;
  EXPECT_EQ(paint(2), PaintOutcome::kSkipped);
}

TEST_F(Painting, DamageCoversAnimatedItemsAndMerges) {
  w.scale = 1;
  SceneItem gif = testing::image_item("gif", "gif-dance.gif", {100, 0, 40, 40});
  gif.clip = RectF{100, 0, 40, 20};
  update({mascot_item("m1", {0, 0, 20, 20}), mascot_item("m2", {30, 0, 20, 20}), gif,
          item("still", {0, 50, 10, 10})},
         0, true, 300);
  const PointF origin{14, 14};
  // Shadow margin b = 3 x 5 + 1 = 16, and 4 more below.
  const auto without_gif = damage_rects(w, origin, 5, false, 400, 300);
  // Across, the boxes run from 0 to 58 and from 20 to 88, so they overlap. The image adds nothing
  // while its counter stands still, and the still item never does.
  ASSERT_EQ(without_gif.size(), 1u);  // the two mascots' boxes merge
  EXPECT_EQ(without_gif[0], (PixelRect{0, 0, 44 + 20 + 8 + 16, 14 + 20 + 8 + 16 + 4}));
  const auto with_gif = damage_rects(w, origin, 5, true, 400, 300);
  ASSERT_EQ(with_gif.size(), 2u);
  // The clip halves the image's height, so the box ends at 34 + 1 = 35 before the shadow is added.
  // Its left edge, 97, lies past the mascots' 88, so it stays separate.
  EXPECT_EQ(with_gif[1], (PixelRect{113 - 16, 0, 155 + 16, 35 + 16 + 4}));
}

}  // namespace
}  // namespace kiv::ui
