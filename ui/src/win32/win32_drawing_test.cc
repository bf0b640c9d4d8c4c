// The drawing's Windows backend on the system's own Direct2D and
// DirectWrite: the pixels a frame leaves in the window's DIB and in an
// offscreen WIC bitmap, clips, bitmaps, and text laid out and drawn in the
// faces the windows ask for.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ui/src/drawing.h"
#include "ui/src/testing/pixels.h"
#include "ui/src/win32/d2d_renderer.h"
#include "ui/src/win32/dwrite_text_engine.h"

namespace kiv::ui {
namespace {

using testing::pixel;

// The pixels whose alpha is above a quarter, inside [x0, x1) x [y0, y1).
int covered(Renderer& r, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
  const PixelView px = r.pixels();
  int n = 0;
  for (std::int32_t y = std::max(y0, 0); y < std::min(y1, px.height); ++y) {
    for (std::int32_t x = std::max(x0, 0); x < std::min(x1, px.width); ++x) n += px.row(y)[x * 4 + 3] > 64;
  }
  return n;
}

std::unique_ptr<Renderer> window_renderer() {
  auto r = D2DRenderer::create_for_window();
  EXPECT_TRUE(r);
  return r;
}

TEST(D2DRenderer, DrawsPremultipliedBgraAtTheFramesScale) {
  auto window = window_renderer();
  ASSERT_TRUE(window);
  auto offscreen = window->create_offscreen();
  ASSERT_TRUE(offscreen);
  for (Renderer* r : {window.get(), offscreen.get()}) {
    ASSERT_TRUE(r->begin_frame(20, 20, 2));
    r->fill_rounded_rect({0, 0, 5, 5}, 0, {1, 0.5f, 0, 0.5f});
    ASSERT_TRUE(r->end_frame());
    const std::vector<std::uint8_t> inside = pixel(*r, 9, 9);
    EXPECT_EQ(inside[0], 0);
    EXPECT_NEAR(inside[1], 64, 1);
    EXPECT_NEAR(inside[2], 128, 1);
    EXPECT_NEAR(inside[3], 128, 1);
    EXPECT_EQ(pixel(*r, 10, 10), (std::vector<std::uint8_t>{0, 0, 0, 0}));
    // A new frame starts transparent.
    ASSERT_TRUE(r->begin_frame(20, 20, 2));
    ASSERT_TRUE(r->end_frame());
    EXPECT_EQ(pixel(*r, 9, 9), (std::vector<std::uint8_t>{0, 0, 0, 0}));
  }
}

TEST(D2DRenderer, ClipsTransformsAndDrawsBitmapsAsGiven) {
  auto r = window_renderer();
  ASSERT_TRUE(r);
  ASSERT_TRUE(r->begin_frame(40, 20, 1));
  r->push_clip({0, 0, 10, 20});
  r->fill_rounded_rect({0, 0, 40, 20}, 0, {0, 0, 1, 1});
  r->pop_clip();
  r->set_transform(Affine::translation(20, 0));
  const std::vector<std::uint8_t> source = {10, 20, 30, 255, 40, 50, 60, 255, 0, 0, 0, 0, 5, 6, 7, 128};
  const BitmapRef bitmap = r->create_bitmap(source.data(), 2, 2, 1);
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->size_dips(), (SizeF{2, 2}));
  r->draw_bitmap(*bitmap, {0, 0, 2, 2}, 1);
  ASSERT_TRUE(r->end_frame());
  EXPECT_EQ(pixel(*r, 9, 5), (std::vector<std::uint8_t>{255, 0, 0, 255}));
  EXPECT_EQ(pixel(*r, 10, 5), (std::vector<std::uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(pixel(*r, 20, 0), (std::vector<std::uint8_t>{10, 20, 30, 255}));
  EXPECT_EQ(pixel(*r, 21, 1), (std::vector<std::uint8_t>{5, 6, 7, 128}));
  EXPECT_EQ(pixel(*r, 20, 1), (std::vector<std::uint8_t>{0, 0, 0, 0}));
}

TEST(D2DRenderer, FillsAndStrokesPaths) {
  auto r = window_renderer();
  ASSERT_TRUE(r);
  ASSERT_TRUE(r->begin_frame(40, 40, 1));
  Path triangle;
  triangle.move_to({0, 0});
  triangle.line_to({20, 0});
  triangle.line_to({0, 20});
  triangle.close();
  r->fill_path(triangle, {0, 1, 0, 1});
  Path line;
  line.move_to({30, 5});
  line.line_to({30, 35});
  r->stroke_path(line, {1, 0, 0, 1}, 4);
  ASSERT_TRUE(r->end_frame());
  EXPECT_EQ(pixel(*r, 4, 4), (std::vector<std::uint8_t>{0, 255, 0, 255}));
  EXPECT_EQ(pixel(*r, 16, 16)[3], 0);  // beyond the hypotenuse
  EXPECT_EQ(pixel(*r, 30, 20), (std::vector<std::uint8_t>{0, 0, 255, 255}));
  EXPECT_EQ(pixel(*r, 35, 20)[3], 0);
}

// A new window's renderer takes the target and surface an earlier one gave
// back to their D2DDrawing, and draws as a fresh one would: at its own size
// and scale, from a clear surface; an offscreen renderer likewise.
TEST(D2DDrawing, RenderersOnGivenBackTargetsDrawAsFreshOnes) {
  const std::shared_ptr<D2DDrawing> drawing = D2DDrawing::create();
  ASSERT_TRUE(drawing);
  // A frame of w x h at `scale` with a square of `side` in `color`.
  const auto paint = [](Renderer* r, std::int32_t w, std::int32_t h, float scale, float side, Color color) {
    ASSERT_TRUE(r->begin_frame(w, h, scale));
    r->fill_rounded_rect({0, 0, side, side}, 0, color);
    ASSERT_TRUE(r->end_frame());
  };
  const DibSurface* first_surface = nullptr;
  {
    std::unique_ptr<D2DRenderer> first = drawing->window_renderer();
    ASSERT_TRUE(first);
    std::unique_ptr<Renderer> first_offscreen = first->create_offscreen();
    ASSERT_TRUE(first_offscreen);
    for (Renderer* r : {static_cast<Renderer*>(first.get()), first_offscreen.get()}) {
      paint(r, 40, 40, 2, 20, {0, 1, 0, 1});
    }
    first_surface = &first->surface();
  }
  std::unique_ptr<D2DRenderer> second = drawing->window_renderer();
  ASSERT_TRUE(second);
  EXPECT_EQ(&second->surface(), first_surface);
  std::unique_ptr<Renderer> second_offscreen = second->create_offscreen();
  ASSERT_TRUE(second_offscreen);
  for (Renderer* r : {static_cast<Renderer*>(second.get()), second_offscreen.get()}) {
    paint(r, 20, 10, 1, 5, {1, 0, 0, 1});
    EXPECT_EQ(r->pixels().width, 20);
    EXPECT_EQ(r->pixels().height, 10);
    EXPECT_EQ(pixel(*r, 4, 4), (std::vector<std::uint8_t>{0, 0, 255, 255}));
    EXPECT_EQ(pixel(*r, 5, 5), (std::vector<std::uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(pixel(*r, 19, 9), (std::vector<std::uint8_t>{0, 0, 0, 0}));
  }
}

// Arcs draw as arcs: the bubbles' and cells' rounded corners, the icons'
// curves. (Wine's ID2D1GeometrySink::AddArc draws a straight line.)
TEST(D2DRenderer, FillsArcs) {
  auto r = window_renderer();
  ASSERT_TRUE(r);
  ASSERT_TRUE(r->begin_frame(40, 40, 1));
  Path half_disc;
  half_disc.move_to({0, 20});
  half_disc.arc_to({40, 20}, 20);
  half_disc.close();
  r->fill_path(half_disc, {0, 1, 0, 1});
  ASSERT_TRUE(r->end_frame());
  EXPECT_EQ(pixel(*r, 20, 4), (std::vector<std::uint8_t>{0, 255, 0, 255}));  // under the top of the arc
  EXPECT_EQ(pixel(*r, 3, 3)[3], 0);                                        // outside the circle
  EXPECT_EQ(pixel(*r, 20, 30)[3], 0);                                      // below the chord
  EXPECT_NEAR(covered(*r, 0, 0, 40, 20), 628, 20);                         // half of pi 20 squared
}

// The drawn tab icons (the GIFs and kaomoji ones are text) stroke inside
// their 16 x 16 box, at scales 1 and 2: the stickers icon's corners are
// segments that go on in one direction, where wine's stroker threw a long
// spike at each join.
TEST(D2DRenderer, StrokesTheTabIconsInsideTheirBoxes) {
  for (const float scale : {1.0f, 2.0f}) {
    for (const std::uint8_t kind : {IconContent::kEmoji, IconContent::kStickers, IconContent::kClipboard}) {
      SCOPED_TRACE(::testing::Message() << "icon " << int(kind) << " at " << scale);
      auto r = window_renderer();
      ASSERT_TRUE(r);
      ASSERT_TRUE(r->begin_frame(std::int32_t(60 * scale), std::int32_t(60 * scale), scale));
      IconContent icon;
      icon.kind = kind;
      icon.color_a = icon.color_b = {0, 0, 1, 1};
      draw_icon(*r, icon, {22, 22, 16, 16}, 0, 1);
      ASSERT_TRUE(r->end_frame());
      const auto px = [scale](float v) { return std::int32_t(v * scale); };
      const int all = covered(*r, 0, 0, px(60), px(60));
      EXPECT_GT(all, 0);
      EXPECT_EQ(all - covered(*r, px(20), px(20), px(40), px(40)), 0);
    }
  }
}

// The windows' faces lay out and draw: a width, a height and a baseline
// inside it, and ink inside the laid-out box.
TEST(DWriteTextEngine, LaysOutAndDrawsTheWindowsFaces) {
  auto engine = DWriteTextEngine::create();
  ASSERT_TRUE(engine);
  auto r = window_renderer();
  ASSERT_TRUE(r);
  struct Case {
    const char* text;
    Font font;
  } cases[] = {{"\u09AD\u09BE\u09B2\u09CB\u09AC\u09BE\u09B8\u09BF", {kBanglaFamily, 400, 24}},
               {"valobasi", {kLatinFamily, 600, 16}},
               {"Tab  next tab", {kLatinFamily, 500, 10.5f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<LaidOutText> laid = engine->layout(c.text, c.font);
    ASSERT_TRUE(laid);
    EXPECT_GT(laid->width, c.font.size);
    EXPECT_GT(laid->height, c.font.size * 0.8f);
    EXPECT_GT(laid->baseline, 0);
    EXPECT_LE(laid->baseline, laid->height);
    ASSERT_TRUE(r->begin_frame(200, 60, 1));
    r->draw_text(*laid->layout, {10, 10}, {0, 0, 0, 1});
    ASSERT_TRUE(r->end_frame());
    const auto w = std::int32_t(laid->width), h = std::int32_t(laid->height);
    EXPECT_GT(covered(*r, 10, 10, 10 + w + 1, 10 + h + 1), 20);
  }
  // Trailing white space counts in the width.
  const auto word = engine->layout("ami", {kLatinFamily, 400, 14});
  const auto spaced = engine->layout("ami  ", {kLatinFamily, 400, 14});
  ASSERT_TRUE(word && spaced);
  EXPECT_GT(spaced->width, word->width + 4);
}

// Bangla is shaped: the conjunct ক্ষ is one glyph, narrower than its two
// letters side by side.
TEST(DWriteTextEngine, ShapesBanglaConjuncts) {
  auto engine = DWriteTextEngine::create();
  ASSERT_TRUE(engine);
  const Font font{kBanglaFamily, 400, 40};
  const auto width = [&](const char* text) {
    const std::optional<LaidOutText> laid = engine->layout(text, font);
    EXPECT_TRUE(laid) << text;
    return laid ? laid->width : 0.0f;
  };
  EXPECT_LT(width("\u0995\u09CD\u09B7"), 0.9f * (width("\u0995") + width("\u09B7")));
}

}  // namespace
}  // namespace kiv::ui
