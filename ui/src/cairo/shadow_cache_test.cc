// Painting a window on the cairo renderer: a frame laid over the shadow kept
// from an earlier frame must be the frame a new window draws from scratch.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/src/testing/fake_clock.h"
#include "ui/src/animated_window.h"
#include "ui/src/cairo/cairo_renderer.h"
#include "ui/src/presenter.h"
#include "ui/src/testing/scenes.h"
#include "ui/src/text_engine.h"

namespace kiv::ui {
namespace {

SceneItem shape(std::string key, RectF rect, Color fill, std::uint8_t layer) {
  SceneItem i = testing::item(std::move(key), rect, layer);
  i.content = ShapeContent{{fill, std::nullopt, 0, std::nullopt}, {ShapeOutline::kRounded, false, 8, 0, 0}};
  return i;
}

// A card with two rows, the highlight under `selected`.
Scene card_scene(float card_height, const char* selected) {
  Scene scene;
  scene.items = {shape("card", {0, 0, 200, card_height}, {1, 1, 1, 1}, 0),
                 shape("row:a", {8, 8, 184, 24}, {0.9f, 0.9f, 0.95f, 1}, 1),
                 shape("row:b", {8, 40, 184, 24}, {0.9f, 0.9f, 0.95f, 1}, 1)};
  for (SceneItem& item : scene.items) item.selected = item.key == selected;
  scene.highlight = Highlight{selected, {Color{0.1f, 0.4f, 0.9f, 1}, std::nullopt, 0, std::nullopt},
                              {ShapeOutline::kRounded, false, 6, 0, 0}, std::nullopt};
  return scene;
}

struct Painter {
  explicit Painter(ProcessDrawing* shared = nullptr) : pool(shared) {}
  PaintOutcome paint(AnimatedWindow& w, double now) {
    return paint_window(w, canvas, presenter, clock, now);
  }
  const std::vector<std::uint8_t>& pixels() const { return presenter.frame().pixels; }
  std::uint64_t blurs() { return canvas.software().shadow.blurs; }
  ProcessDrawing* pool;
  FakeTextEngine text;
  testing::TableGlyphSource glyphs;
  Canvas canvas{std::make_unique<CairoRenderer>(pool), text, glyphs, kNoWaiter, pool};
  LastFramePresenter presenter;
  core::testing::FakeMonotonicClock clock;
};

TEST(CachedShadow, FramesOverAKeptShadowMatchFreshPaints) {
  AnimatedWindow w;
  w.scale = 2;
  w.work_area = {0, 0, 2000, 1600};
  w.anchor = {300, 300, 302, 340};
  Painter kept;
  update_scene(w, card_scene(72, "row:a"), 200, 80, 0, true, false);
  ASSERT_EQ(kept.paint(w, 1), PaintOutcome::kIdleFrame);
  ASSERT_EQ(kept.blurs(), 1u);

  struct Step {
    const char* what;
    float card_height;
    const char* selected;
    std::uint64_t blurs[2];  // by the kept window so far, mid-glide and idle
  };
  const Step steps[] = {
      {"the selection moves", 72, "row:b", {1, 1}},
      // Each frame of the card's glide has a new outline.
      {"the card grows inside the same surface", 80, "row:b", {2, 3}},
  };
  double now = 1;
  for (const Step& s : steps) {
    update_scene(w, card_scene(s.card_height, s.selected), 200, 80, now += 1, false, false);
    for (const int idle : {0, 1}) {
      const double later = idle ? 1.0 : 0.05;
      AnimatedWindow copy = w;
      Painter fresh;
      const PaintOutcome outcome = kept.paint(w, now + later);
      ASSERT_EQ(fresh.paint(copy, now + later), outcome) << s.what;
      EXPECT_EQ(kept.pixels(), fresh.pixels()) << s.what << (idle ? ", idle" : ", mid-glide");
      EXPECT_EQ(kept.blurs(), s.blurs[idle]) << s.what << (idle ? ", idle" : ", mid-glide");
    }
  }
}

// A window's surface and shadow planes taken from the process hold what
// their last holder left (here bytes no picture has): every frame drawn in
// them is the frame drawn in buffers of the window's own.
TEST(CachedShadow, BuffersAnotherWindowLeftDrawTheSameFrames) {
  ProcessDrawing drawing;
  for (const size_t count : {size_t(1) << 20, size_t(1) << 20, size_t(64)}) {
    drawing.give(DrawBuffer<std::uint8_t>(count, 0xA5));
    drawing.give(DrawBuffer<std::uint16_t>(count / 2, 0xA5A5));
    drawing.give(DrawBuffer<std::uint16_t>(count / 2, 0xFFFF));
  }
  const size_t given = drawing.kept_bytes();
  AnimatedWindow w;
  w.scale = 2;
  w.work_area = {0, 0, 2000, 1600};
  w.anchor = {300, 300, 302, 340};
  Painter pooled(&drawing);
  update_scene(w, card_scene(72, "row:a"), 200, 80, 0, true, false);
  struct Step {
    const char* what;
    double at;
    PaintOutcome outcome;
  };
  const Step steps[] = {{"showing", 0.05, PaintOutcome::kFull}, {"idle", 1, PaintOutcome::kIdleFrame}};
  for (const char* selected : {"row:a", "row:b"}) {
    const double since = selected[4] == 'a' ? 0 : 2;
    if (since > 0) update_scene(w, card_scene(80, selected), 200, 80, since, false, false);
    for (const Step& s : steps) {
      AnimatedWindow copy = w;
      Painter own;
      ASSERT_EQ(pooled.paint(w, since + s.at), s.outcome) << selected << ", " << s.what;
      ASSERT_EQ(own.paint(copy, since + s.at), s.outcome) << selected << ", " << s.what;
      EXPECT_EQ(pooled.pixels(), own.pixels()) << selected << ", " << s.what;
    }
  }
  EXPECT_LT(drawing.kept_bytes(), given);  // the pooled window drew in them
}

}  // namespace
}  // namespace kiv::ui
