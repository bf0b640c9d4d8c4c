/*
 * Draws small frames and compares single bytes of the result, covering blending, scale, clearing
 * between frames and the copying of bitmaps in and out.
 */
#include "ui/src/cairo/cairo_renderer.h"

#include <gtest/gtest.h>

#include "ui/src/testing/pixels.h"

namespace kiv::ui {
namespace {

using testing::pixel;

TEST(CairoRenderer, DrawsPremultipliedBgraAtTheFramesScale) {
  CairoRenderer r;
  ASSERT_TRUE(r.begin_frame(20, 20, 2));
  r.fill_rounded_rect({0, 0, 5, 5}, 0, {1, 0.5f, 0, 0.5f});
  ASSERT_TRUE(r.end_frame());
  // At scale 2 the 5-unit square covers pixels 0 to 9, so 9 is the last one inside and 10 the
  // first outside.
  const std::vector<std::uint8_t> inside = pixel(r, 9, 9);
  EXPECT_EQ(inside[0], 0);
  // Premultiplied by alpha 0.5: green is 0.5 * 0.5 * 255, about 64, and red 0.5 * 255, about 128.
  EXPECT_NEAR(inside[1], 64, 1);
  EXPECT_NEAR(inside[2], 128, 1);
  EXPECT_NEAR(inside[3], 128, 1);
  EXPECT_EQ(pixel(r, 10, 10), (std::vector<std::uint8_t>{0, 0, 0, 0}));
  // A new frame starts transparent.
  ASSERT_TRUE(r.begin_frame(20, 20, 2));
  ASSERT_TRUE(r.end_frame());
  EXPECT_EQ(pixel(r, 9, 9), (std::vector<std::uint8_t>{0, 0, 0, 0}));
}

TEST(CairoRenderer, BitmapsRoundTrip) {
  const std::vector<std::uint8_t> source = {10, 20, 30, 255, 40, 50, 60, 255,
                                            0,  0,  0,  0,   5,  6,  7,  128};
  CairoRenderer r;
  ASSERT_TRUE(r.begin_frame(2, 2, 1));
  const BitmapRef bitmap = r.create_bitmap(source.data(), 2, 2, 1);
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->size_dips(), (SizeF{2, 2}));
  r.draw_bitmap(*bitmap, {0, 0, 2, 2}, 1);
  ASSERT_TRUE(r.end_frame());
  const PixelView px = r.pixels();
  // Drawn one to one, each sample falls on a pixel centre, so filtering changes no byte.
  EXPECT_EQ(std::vector<std::uint8_t>(px.data, px.data + 16), source);
}

}  // namespace
}  // namespace kiv::ui
