/*
 * Checks both clipboard forms of one small picture, the bitmap against stored bytes and the PNG by
 * decoding it again, and that impossible sizes are refused.
 */
#include "app/src/clipboard/picture.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <png.h>
#endif

#include <sstream>

#include "core/src/testing/scratch_folder.h"

namespace kiv::app {
namespace {

// Pixel i of the 2x3 test picture is (10i+1, 10i+2, 10i+3, 255-40i).
std::string test_pixels() {
  std::string pixels;
  for (int i = 0; i < 6; ++i) {
    for (int c = 1; c <= 3; ++c) pixels.push_back(static_cast<char>(i * 10 + c));
    pixels.push_back(static_cast<char>(255 - i * 40));
  }
  return pixels;
}

// Turns a text file of hex numbers into bytes, skipping lines that start with #. Numbers must be
// separated by blanks: "7c 00" gives two bytes, while "7c00" would be read as one number and cut
// to its low byte.
std::string golden_bytes(const char* name) {
  std::istringstream in(core::testing::read(std::string(KIV_TESTDATA_DIR) + "/" + name));
  std::string bytes;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("#")) continue;
    std::istringstream hex(line);
    for (unsigned byte = 0; hex >> std::hex >> byte;) bytes.push_back(static_cast<char>(byte));
  }
  return bytes;
}

TEST(Picture, TheBitmapIsTheGolden) {
  const std::string pixels = test_pixels();
  auto dib = dibv5_from_rgba({2, 3, pixels});
  ASSERT_TRUE(dib.ok()) << dib.error().detail;
  // 124 bytes of header and 2 × 3 × 4 = 24 of pixels, 148 in all.
  EXPECT_EQ(dib->size(), kDibV5HeaderSize + 24);
  EXPECT_EQ(*dib, golden_bytes("rgba_2x3.dibv5.hex"));
}

// Decoded by libpng (win32/png_wic_test.cc decodes with WIC on Windows).
#ifndef _WIN32
TEST(Picture, ThePngDecodesToTheSamePixels) {
  const std::string pixels = test_pixels();
  auto png = png_from_rgba({2, 3, pixels});
  ASSERT_TRUE(png.ok()) << png.error().detail;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&image, png->data(), png->size()));
  EXPECT_EQ(image.width, 2u);
  EXPECT_EQ(image.height, 3u);
  // Set between the two read calls: the first fills in the file's own format, and changing it asks
  // the second to convert. PNG_IMAGE_SIZE below depends on it too.
  image.format = PNG_FORMAT_RGBA;
  std::string decoded(PNG_IMAGE_SIZE(image), '\0');
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, decoded.data(), 0, nullptr));
  EXPECT_EQ(decoded, pixels);
}
#endif

// Both encoders must refuse by size alone, as no pixels are given. 2^31 is one more than a signed
// 32-bit side holds, and 2^32 would become 0 if it were narrowed before the check.
TEST(Picture, SizesNoFormatHoldsAreRefused) {
  const struct {
    uint64_t width, height;
  } cases[] = {{0, 3}, {2, 0}, {uint64_t(1) << 31, 1}, {1, uint64_t(1) << 32}};
  for (const auto& c : cases) {
    EXPECT_FALSE(dibv5_from_rgba({c.width, c.height, ""}).ok()) << c.width << "x" << c.height;
    EXPECT_FALSE(png_from_rgba({c.width, c.height, ""}).ok()) << c.width << "x" << c.height;
  }
}

}  // namespace
}  // namespace kiv::app
