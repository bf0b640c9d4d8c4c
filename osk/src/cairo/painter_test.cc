// The board's pixels as ui's cairo renderer and pango engine draw the paint
// plan: where the outlines, faces and labels fall, the glyphs the labels
// get, and how far the picture lies from the one the keyboard's former
// painter (its own pango drawing) made.
#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/src/testing/scratch_folder.h"
#include "osk/src/testing/built_in_board.h"
#include "osk/src/ui_painter.h"
#include "ui/src/cairo/cairo_renderer.h"
#include "ui/src/cairo/pango_text_engine.h"
#include "ui/src/image.h"

namespace kiv::osk {
namespace {

using testing::built_in_board;

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

Rgb rgb(const ui::Color& c) {
  return {int(std::lround(c.r * 255)), int(std::lround(c.g * 255)), int(std::lround(c.b * 255))};
}

// Premultiplied BGRA bytes; every pixel of the board is opaque.
Rgb pixel(const ui::ImageFrame& f, int x, int y) {
  const uint8_t* p = f.pixels.data() + (size_t(y) * f.width + size_t(x)) * 4;
  return {p[2], p[1], p[0]};
}

// How many pixels of the rectangle are nearly as dark as the label text.
int dark_pixels(const ui::ImageFrame& f, const ui::PixelRect& r) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      if (pixel(f, x, y).g < 0x80) ++n;
    }
  }
  return n;
}

class Painter : public ::testing::Test {
 protected:
  void SetUp() override {
    auto engine = ui::PangoTextEngine::create();
    ASSERT_TRUE(engine) << engine.error().detail;
    text_ = std::move(engine).value();
  }

  // The board at its own size for the state's scale.
  ui::ImageFrame paint(const OskState& state) {
    const ui::PixelSize client{device_value(state.client_width, state.scale),
                               device_value(state.client_height, state.scale)};
    return paint(state, client);
  }
  ui::ImageFrame paint(const OskState& state, ui::PixelSize client) {
    ui::CairoRenderer renderer;
    EXPECT_TRUE(paint_frame(renderer, text_.get(), paint_plan(state, client), client));
    const ui::PixelView v = renderer.pixels();
    return {uint32_t(v.width), uint32_t(v.height),
            std::vector<uint8_t>(v.data, v.data + size_t(v.width) * size_t(v.height) * 4)};
  }

  std::unique_ptr<ui::PangoTextEngine> text_;
};

TEST_F(Painter, BoardPixelsMatchTheHitRectangles) {
  struct Case {
    float scale;
    ui::PixelRect key0;  // device rectangle of the first consonant key
  } cases[] = {{1.0f, {14, 32, 50, 68}}, {1.5f, {21, 48, 75, 102}}, {2.0f, {28, 64, 100, 136}}};
  const std::filesystem::path dir = core::testing::scratch_folder();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    OskState board = built_in_board(c.scale);
    board.pressed = 0;
    const ui::ImageFrame s = paint(board);
    ASSERT_EQ(int(s.width), device_value(board.client_width, c.scale));
    const std::string name = "board-" + std::to_string(static_cast<int>(c.scale * 100)) + ".png";
    ASSERT_TRUE(ui::write_png(dir / name, s));

    const ui::PixelRect& k = c.key0;
    const int mid_y = (k.top + k.bottom) / 2;
    const int mid_x = (k.left + k.right) / 2;
    EXPECT_EQ(pixel(s, 2, 2), rgb(kBackground));
    // The outline on the first and last column and row of the rectangle,
    // the background just outside it.
    EXPECT_EQ(pixel(s, k.left, mid_y), rgb(kKeyBorder));
    EXPECT_EQ(pixel(s, k.right - 1, mid_y), rgb(kKeyBorder));
    EXPECT_EQ(pixel(s, mid_x, k.top), rgb(kKeyBorder));
    EXPECT_EQ(pixel(s, mid_x, k.bottom - 1), rgb(kKeyBorder));
    EXPECT_EQ(pixel(s, k.left - 1, mid_y), rgb(kBackground));
    EXPECT_EQ(pixel(s, k.right, mid_y), rgb(kBackground));
    EXPECT_EQ(pixel(s, mid_x, k.bottom), rgb(kBackground));
    // The pressed key's face, and the next key's ordinary face.
    EXPECT_EQ(pixel(s, k.left + 2, mid_y), rgb(kKeyPressed));
    const ui::PixelRect k1 = device_rect(board.keys[1].rect(), c.scale);
    EXPECT_EQ(pixel(s, k1.left + 2, mid_y), rgb(kKeyFace));
    // Each key's label is drawn inside its rectangle.
    for (size_t i : {size_t{0}, size_t{40}, size_t{53}, size_t{110}}) {
      EXPECT_GT(dark_pixels(s, device_rect(board.keys[i].rect(), c.scale)), 10) << i;
    }
  }
}

TEST_F(Painter, EmptyStatePaintsTheBackgroundAlone) {
  const ui::ImageFrame image = paint(OskState{}, {40, 30});
  for (int y = 0; y < 30; y += 7) {
    for (int x = 0; x < 40; x += 7) EXPECT_EQ(pixel(image, x, y), rgb(kBackground));
  }
}

// Every label and header finds a glyph for each of its characters, and the
// Bangla face shapes: a conjunct is one glyph, not three.
TEST_F(Painter, LabelsAreShapedWithRealGlyphs) {
  auto shape = [&](const std::string& text, const ui::Font& font) {
    const std::optional<ui::LaidOutText> laid = text_->layout(text, font);
    const auto* pango = laid ? dynamic_cast<const ui::PangoTextLayout*>(laid->layout.get()) : nullptr;
    if (pango == nullptr) {
      ADD_FAILURE() << text << " is not laid out";
      return 0;
    }
    EXPECT_EQ(pango_layout_get_unknown_glyphs_count(pango->layout()), 0) << text;
    int glyphs = 0;
    for (GSList* r = pango_layout_get_line_readonly(pango->layout(), 0)->runs; r; r = r->next) {
      glyphs += static_cast<PangoGlyphItem*>(r->data)->glyphs->num_glyphs;
    }
    return glyphs;
  };
  const OskState board = built_in_board(1.0f);
  const PaintPlan plan = paint_plan(board, {815, 401});
  for (const PaintCommand& command : plan) {
    if (const auto* t = std::get_if<DrawText>(&command); t && !t->text.empty()) shape(t->text, t->font);
  }
  EXPECT_EQ(shape("\u0995\u09CD\u09B7", label_font("\u0995", 1.0f)), 1);

  // The Windows faces stand for the Noto faces, at the plan's character
  // height as an absolute pixel size.
  const auto laid = text_->layout("\u0995", label_font("\u0995", 1.0f));
  ASSERT_TRUE(laid);
  const PangoFontDescription* d =
      pango_layout_get_font_description(dynamic_cast<const ui::PangoTextLayout&>(*laid->layout).layout());
  EXPECT_EQ(pango_font_description_get_size(d), 21 * PANGO_SCALE);
  EXPECT_TRUE(pango_font_description_get_size_is_absolute(d));
  EXPECT_STREQ(pango_font_description_get_family(d), "Noto Sans Bengali");
}

// The board at 1.0 with the first key pressed, against the picture of the
// painter it replaced (testdata/board-before.png). The bound: where no text
// is drawn the pixels are the same; the Latin labels and the headers differ
// where ui's engine sets them in Noto Sans rather than DejaVu Sans, so over
// the whole board the mean difference of a channel stays under 3 levels of
// 255, and under 2% of the pixels differ by more than 64 levels in a
// channel. The pictures, and their difference, are written for a look.
TEST_F(Painter, StaysWithinTheBoundOfTheFormerPicture) {
  auto before = ui::decode_image(std::filesystem::path(KIV_TESTDATA_DIR) / "board-before.png", {});
  ASSERT_TRUE(before) << before.error().detail;
  const ui::ImageFrame& old = before->front();
  OskState board = built_in_board(1.0f);
  board.pressed = 0;
  const ui::ImageFrame now = paint(board);
  ASSERT_EQ(now.width, old.width);
  ASSERT_EQ(now.height, old.height);

  // Where no text is drawn: outside every text rectangle, and on the two
  // outer rings of each key (its outline and the face inside it) whose
  // label fits inside them ("ZWNJ" is wider than its key and clipped).
  const PaintPlan plan = paint_plan(board, {int32_t(now.width), int32_t(now.height)});
  std::vector<bool> shape_only(size_t(now.width) * now.height, true);
  for (const PaintCommand& command : plan) {
    const auto* t = std::get_if<DrawText>(&command);
    if (t == nullptr) continue;
    const std::optional<ui::LaidOutText> laid = text_->layout(t->text, t->font);
    const bool fits = laid && laid->width + 4 <= float(t->rect.right - t->rect.left);
    const int ring = t->placement == TextPlacement::kCentred && fits ? 2 : 0;
    for (int y = t->rect.top + ring; y < std::min<int>(t->rect.bottom - ring, now.height); ++y) {
      for (int x = t->rect.left + ring; x < std::min<int>(t->rect.right - ring, now.width); ++x) {
        shape_only[size_t(y) * now.width + x] = false;
      }
    }
  }
  int shapes = 0;
  double sum = 0;
  int largest = 0;
  size_t far = 0;
  ui::ImageFrame difference = now;
  for (uint32_t y = 0; y < now.height; ++y) {
    for (uint32_t x = 0; x < now.width; ++x) {
      const Rgb a = pixel(now, int(x), int(y)), b = pixel(old, int(x), int(y));
      const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
      sum += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
      largest = std::max(largest, d);
      if (d > 64) ++far;
      if (shape_only[size_t(y) * now.width + x]) shapes = std::max(shapes, d);
      uint8_t* p = difference.pixels.data() + (size_t(y) * now.width + x) * 4;
      p[0] = p[1] = p[2] = uint8_t(255 - d);
    }
  }
  const double pixels = double(now.width) * now.height;
  const double mean = sum / (3 * pixels);
  const double far_share = double(far) / pixels;
  const std::filesystem::path dir = core::testing::scratch_folder();
  ASSERT_TRUE(ui::write_png(dir / "board-after.png", now));
  ASSERT_TRUE(ui::write_png(dir / "board-difference.png", difference));
  EXPECT_EQ(shapes, 0);
  EXPECT_LT(mean, 3.0) << "largest " << largest << ", far " << far_share;
  EXPECT_LT(far_share, 0.02) << "mean " << mean << ", largest " << largest;
  std::printf("against the former picture: mean %.3f, largest %d, %.2f%% of pixels more than 64 apart, "
              "shapes %d apart\n", mean, largest, 100 * far_share, shapes);
}

}  // namespace
}  // namespace kiv::osk
