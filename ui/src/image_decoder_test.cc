// The image decoder and encoder of the platform (libpng, giflib and cairo on
// Linux; the Windows Imaging Component on Windows) over the same files.
#include <gtest/gtest.h>

#include "core/src/base/file_io.h"
#include "core/src/testing/scratch_folder.h"
#include "ui/src/image.h"

namespace kiv::ui {
namespace {

// testdata: green-WxH.png, every pixel (0, 255, 0) at alpha 200; frames-N.gif,
// N frames whose pixel i has colour i % 4 of red, green, blue and a
// transparent fourth.
std::vector<std::uint8_t> fixture(const char* name) {
  const auto file = core::read_file_bytes(std::filesystem::path(KIV_TESTDATA_DIR) / name);
  EXPECT_TRUE(file) << name;
  if (!file) return {};
  return {file->begin(), file->end()};
}

TEST(DecodeImage, ScalesStickersToTheAskedHeight) {
  const std::vector<std::uint8_t> png = fixture("green-200x100.png");
  struct Case {
    DecodeOptions options;
    std::uint32_t w, h;
  } cases[] = {{{false, 0}, 200, 100}, {{true, 40}, 80, 40}, {{true, 0}, 1, 1}, {{true, 300}, 600, 300}};
  for (const Case& c : cases) {
    auto frames = decode_image_bytes(png, c.options);
    ASSERT_TRUE(frames) << frames.error().detail;
    ASSERT_EQ(frames->size(), 1u);
    EXPECT_EQ(frames->at(0).width, c.w);
    EXPECT_EQ(frames->at(0).height, c.h);
    EXPECT_EQ(frames->at(0).pixels.size(), size_t(c.w) * c.h * 4);
    EXPECT_EQ(frames->at(0).pixels[1], 200);  // premultiplied, and the same after averaging
    EXPECT_EQ(frames->at(0).pixels[3], 200);
  }
  EXPECT_TRUE(decode_image(std::filesystem::path(KIV_TESTDATA_DIR) / "green-200x100.png", {true, 40}));
  EXPECT_FALSE(decode_image(std::filesystem::path(KIV_TESTDATA_DIR) / "missing.png", {}));
}

TEST(DecodeImage, ReadsTheFirstThirtyGifFrames) {
  auto frames = decode_image_bytes(fixture("frames-45.gif"), {});
  ASSERT_TRUE(frames) << frames.error().detail;
  EXPECT_EQ(frames->size(), 30u);
  const ImageFrame& f = frames->at(0);
  EXPECT_EQ(std::vector<std::uint8_t>(f.pixels.begin(), f.pixels.begin() + 16),
            (std::vector<std::uint8_t>{0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 0, 0, 0, 0}));
}

TEST(DecodeImage, DamagedFilesGiveNoFrames) {
  const std::vector<std::uint8_t> png = fixture("green-12x9.png"), gif = fixture("frames-3.gif");
  for (const auto* file : {&png, &gif}) {
    for (size_t length = 0; length < file->size(); ++length) {
      const std::vector<std::uint8_t> cut(file->begin(), file->begin() + std::ptrdiff_t(length));
      EXPECT_FALSE(decode_image_bytes(cut, {true, 20})) << length;
    }
  }
  // One bad frame fails the whole file: a code size of 12 bits in the second.
  std::vector<std::uint8_t> bad = gif;
  size_t seen = 0;
  for (size_t i = 0; i + 10 < bad.size(); ++i) {
    if (bad[i] == 0x2C && ++seen == 2) {  // an image descriptor; then its LZW code size
      bad[i + 10] = 12;
      break;
    }
  }
  ASSERT_EQ(seen, 2u);
  EXPECT_FALSE(decode_image_bytes(bad, {}));
  const std::uint8_t text[] = "not an image at all";
  EXPECT_FALSE(decode_image_bytes(text, {}));
}

// Premultiplied pixels survive a PNG written and read back (an opaque,
// a transparent and a half-covered one).
TEST(PngFile, RoundTripsPremultipliedPixels) {
  const std::vector<std::uint8_t> source = {10, 20, 30, 255, 40, 50, 60, 255,
                                            0,  0,  0,  0,   5,  6,  7,  128};
  const auto dir = core::testing::scratch_folder();
  ASSERT_TRUE(write_png(dir / "a.png", {2, 2, source}).ok());
  auto decoded = decode_image(dir / "a.png", {});
  ASSERT_TRUE(decoded) << decoded.error().detail;
  ASSERT_EQ(decoded->at(0).pixels.size(), source.size());
  for (size_t i = 0; i < source.size(); ++i) EXPECT_NEAR(decoded->at(0).pixels[i], source[i], 1) << i;
  EXPECT_FALSE(write_png(dir, {2, 2, source}).ok());  // a folder stands there
  EXPECT_FALSE(png_bytes({0, 0, {}}));
}

}  // namespace
}  // namespace kiv::ui
