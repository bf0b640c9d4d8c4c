/*
 * Pins the arithmetic of the image helpers with small inputs whose results can be worked out by
 * hand. The mascot test goes further and runs the built-in picture through decoding, resizing and
 * alpha extraction. No test depends on another or reads a file from disk.
 */
#include <gtest/gtest.h>

#include "ui/src/image.h"

namespace kiv::ui {
namespace {

TEST(ScaledWidth, KeepsTheAspectAndNeverGivesZero) {
  struct Case {
    std::uint32_t w, h, height, expected;
  } cases[] = {{200, 100, 40, 80}, {200, 100, 0, 1}, {3, 1000, 10, 1}, {0, 0, 10, 1},
               {0xFFFFFFFF, 1, 2, 0xFFFFFFFF}, {346, 294, 64, 75}};
  // The last two cases show saturation, where doubling the largest width doesn't fit 32 bits, and
  // rounding: 346 x 64 / 294 = 75.3 gives 75.
  for (const Case& c : cases) EXPECT_EQ(scaled_width(c.w, c.h, c.height), c.expected) << c.w;
}

TEST(AreaAverage, AveragesTheSourceUnderEachPixel) {
  const ImageFrame two_by_two{2, 2, {0, 0, 0, 0, 100, 100, 100, 100,  // row 0
                                     200, 200, 200, 200, 255, 255, 255, 255}};
  const ImageFrame one = scale_area_average(two_by_two, 1, 1);
  // (0 + 100 + 200 + 255) / 4 = 138.75, rounded to 139.
  EXPECT_EQ(one.pixels, (std::vector<std::uint8_t>{139, 139, 139, 139}));
  const ImageFrame wide = scale_area_average(two_by_two, 4, 2);  // up: each source pixel twice
  EXPECT_EQ(wide.pixels[0], 0);
  // Byte 12 opens the fourth target pixel, which lies wholly under the second source pixel.
  EXPECT_EQ(wide.pixels[12], 100);
  ImageFrame uniform{3, 3, std::vector<std::uint8_t>(36, 77)};
  // Three cells onto two splits the middle one, so this fails if the weights don't add up to 1.
  EXPECT_EQ(scale_area_average(uniform, 2, 2).pixels, std::vector<std::uint8_t>(16, 77));
}

TEST(Premultiply, ScalesColourByAlpha) {
  std::vector<std::uint8_t> px = {255, 128, 0, 128, 9, 9, 9, 255, 9, 9, 9, 0};
  premultiply(px);
  // Alpha 255 leaves a pixel as it was, and alpha 0 clears its colours.
  EXPECT_EQ(px, (std::vector<std::uint8_t>{128, 64, 0, 128, 9, 9, 9, 255, 0, 0, 0, 0}));
}

TEST(MascotMask, ComesAtTheAskedWidthWithItsEyesOnTheFace) {
  auto full = load_mascot_mask(kMascotPictureWidth);
  ASSERT_TRUE(full) << full.error().detail;
  EXPECT_EQ(full->height, kMascotPictureHeight);
  // The eyes are drawn at (36.2, 62) and (67, 62) hundredths of the width
  // from a top that lies (width - height) / 2 above the picture.
  const auto alpha_at = [&](double ux, double uy) {
    const double f = kMascotPictureWidth / 100.0;
    // The first eye lands on column 125 (36.2 x 3.46) and row 188 (62 x 3.46 - 26).
    const auto x = std::uint32_t(ux * f), y = std::uint32_t(uy * f - (346 - 294) / 2.0);
    return full->alpha[size_t(y) * full->width + x];
  };
  EXPECT_EQ(alpha_at(36.2, 62), 255);
  EXPECT_EQ(alpha_at(67, 62), 255);
  EXPECT_EQ(alpha_at(2, 80), 0);
  auto small = load_mascot_mask(75);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->width, 75u);
  EXPECT_EQ(small->height, 64u);
  EXPECT_EQ(small->alpha.size(), 75u * 64);
}

TEST(AlphaPlane, TakesEveryFourthByte) {
  const std::uint8_t px[] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(alpha_plane(px, 4), (std::vector<std::uint8_t>{4, 8}));
  EXPECT_EQ(alpha_plane(px, 8), (std::vector<std::uint8_t>{4}));
}

TEST(ArtPath, JoinsTheArtFolder) {
  EXPECT_EQ(art_path("/opt/kiv", "sticker-hi.png"), std::filesystem::path("/opt/kiv/art/sticker-hi.png"));
}

}  // namespace
}  // namespace kiv::ui
