#include "osk/src/cairo/painter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/src/testing/scratch_folder.h"
#include "osk/src/testing/built_in_board.h"

namespace kiv::osk {
namespace {

using testing::built_in_board;

Color pixel(cairo_surface_t* s, int x, int y) {
  const unsigned char* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
  uint32_t v;
  std::memcpy(&v, row + 4 * x, 4);
  return {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

// How many pixels of the rectangle are nearly as dark as the label text.
int dark_pixels(cairo_surface_t* s, const Rect& r) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      if (pixel(s, x, y).g < 0x80) ++n;
    }
  }
  return n;
}

TEST(Painter, BoardPixelsMatchTheHitRectangles) {
  struct Case {
    float scale;
    Rect key0;  // device rectangle of the first consonant key
  } cases[] = {{1.0f, {14, 32, 50, 68}}, {1.5f, {21, 48, 75, 102}}, {2.0f, {28, 64, 100, 136}}};
  const std::filesystem::path dir = core::testing::scratch_folder();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    OskState board = built_in_board(c.scale);
    board.pressed = 0;
    const Size client{device_value(board.client_width, c.scale),
                      device_value(board.client_height, c.scale)};
    CairoSurface image = paint_image(paint_plan(board, client), client);
    cairo_surface_t* s = image.get();
    ASSERT_EQ(cairo_image_surface_get_width(s), client.width);
    const std::string name = "board-" + std::to_string(static_cast<int>(c.scale * 100)) + ".png";
    cairo_surface_write_to_png(s, (dir / name).c_str());

    const Rect& k = c.key0;
    const int mid_y = (k.top + k.bottom) / 2;
    const int mid_x = (k.left + k.right) / 2;
    EXPECT_EQ(pixel(s, 2, 2), kBackground);
    // The outline on the first and last column and row of the rectangle,
    // the background just outside it.
    EXPECT_EQ(pixel(s, k.left, mid_y), kKeyBorder);
    EXPECT_EQ(pixel(s, k.right - 1, mid_y), kKeyBorder);
    EXPECT_EQ(pixel(s, mid_x, k.top), kKeyBorder);
    EXPECT_EQ(pixel(s, mid_x, k.bottom - 1), kKeyBorder);
    EXPECT_EQ(pixel(s, k.left - 1, mid_y), kBackground);
    EXPECT_EQ(pixel(s, k.right, mid_y), kBackground);
    EXPECT_EQ(pixel(s, mid_x, k.bottom), kBackground);
    // The pressed key's face, and the next key's ordinary face.
    EXPECT_EQ(pixel(s, k.left + 2, mid_y), kKeyPressed);
    const Rect k1 = device_rect(board.keys[1].rect(), c.scale);
    EXPECT_EQ(pixel(s, k1.left + 2, mid_y), kKeyFace);
    // Each key's label is drawn inside its rectangle.
    for (size_t i : {size_t{0}, size_t{40}, size_t{53}, size_t{110}}) {
      EXPECT_GT(dark_pixels(s, device_rect(board.keys[i].rect(), c.scale)), 10) << i;
    }
  }
}

TEST(Painter, EmptyStatePaintsTheBackgroundAlone) {
  OskState empty;
  CairoSurface image = paint_image(paint_plan(empty, {40, 30}), {40, 30});
  for (int y = 0; y < 30; y += 7) {
    for (int x = 0; x < 40; x += 7) EXPECT_EQ(pixel(image.get(), x, y), kBackground);
  }
}

// Every label and header finds a glyph for each of its characters, and the
// Bangla faces shape: a conjunct is one glyph, not three.
TEST(Painter, LabelsAreShapedWithRealGlyphs) {
  CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1));
  Cairo cr(cairo_create(surface.get()));
  PangoLayoutHandle layout(pango_cairo_create_layout(cr.get()));
  auto shape = [&](const std::string& text, const Font& font) {
    FontDescription d = font_description(font);
    pango_layout_set_font_description(layout.get(), d.get());
    pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
    EXPECT_EQ(pango_layout_get_unknown_glyphs_count(layout.get()), 0) << text;
    int glyphs = 0;
    for (GSList* r = pango_layout_get_line_readonly(layout.get(), 0)->runs; r; r = r->next) {
      glyphs += static_cast<PangoGlyphItem*>(r->data)->glyphs->num_glyphs;
    }
    return glyphs;
  };
  const OskState board = built_in_board(1.0f);
  for (const OskPlacedKey& key : board.keys) shape(key.key.label, label_font(key.key.label, 1.0f));
  for (const OskHeader& header : board.headers) shape(header.text, {FontRole::kHeader, -11, 600});
  EXPECT_EQ(shape("\u0995\u09CD\u09B7", label_font("\u0995", 1.0f)), 1);

  FontDescription bangla = font_description({FontRole::kBanglaLabel, -21, 400});
  EXPECT_EQ(pango_font_description_get_size(bangla.get()), 21 * PANGO_SCALE);
  EXPECT_TRUE(pango_font_description_get_size_is_absolute(bangla.get()));
  EXPECT_STREQ(pango_font_description_get_family(bangla.get()),
               "Nirmala UI, Noto Sans Bengali, Lohit Bengali, sans");
}

}  // namespace
}  // namespace kiv::osk
