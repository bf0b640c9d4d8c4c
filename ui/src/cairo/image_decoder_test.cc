/*
 * Tests the decoder on images made in memory with giflib and through write_png, so no sample files
 * are needed. They cover scaling, the frame limit, transparency and damaged input.
 */
#include <gif_lib.h>
#include <gtest/gtest.h>

#include "core/src/base/file_io.h"
#include "core/src/testing/scratch_folder.h"
#include "ui/src/cairo/cairo_renderer.h"
#include "ui/src/image.h"

namespace kiv::ui {
namespace {

// The writing side of giflib's callbacks: it must return the full length, as a smaller count means
// a failed write.
int write_bytes(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

// A GIF of `frames` frames of w x h; pixel value i % 4 of a four-colour
// table, colour 3 transparent.
std::vector<std::uint8_t> make_gif(int frames, int w, int h) {
  std::vector<std::uint8_t> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, write_bytes, &error);
  GifColorType colors[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}};
  ColorMapObject* map = GifMakeMapObject(4, colors);
  // Asks for the 89a form of the file, the one that has graphics control extensions.
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, w, h, 2, 0, map);
  std::vector<GifPixelType> raster(size_t(w) * h);
  for (size_t i = 0; i < raster.size(); ++i) raster[i] = GifPixelType(i % 4);
  for (int f = 0; f < frames; ++f) {
    // The transparency flag, a delay of 10 stored low byte first, and transparent index 3.
    const GifByteType control[4] = {1, 10, 0, 3};
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
    EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr);
    EGifPutLine(gif, raster.data(), int(raster.size()));
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

std::vector<std::uint8_t> make_png(const std::filesystem::path& dir, std::uint32_t w, std::uint32_t h) {
  ImageFrame frame{w, h, std::vector<std::uint8_t>(size_t(w) * h * 4, 0)};
  // Sets green and alpha to 200 and leaves the rest 0. Being premultiplied, this is full green at
  // partial alpha, which survives the trip through PNG unchanged.
  for (size_t i = 0; i < frame.pixels.size(); i += 4) frame.pixels[i + 1] = frame.pixels[i + 3] = 200;
  EXPECT_TRUE(write_png(dir / "x.png", frame).ok());
  const auto file = core::read_file_bytes(dir / "x.png");
  EXPECT_TRUE(file);
  return {file->begin(), file->end()};
}

TEST(DecodeImage, ScalesStickersToTheAskedHeight) {
  const auto dir = core::testing::scratch_folder();
  const std::vector<std::uint8_t> png = make_png(dir, 200, 100);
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
  EXPECT_TRUE(decode_image(dir / "x.png", {true, 40}));
  EXPECT_FALSE(decode_image(dir / "missing.png", {}));
}

TEST(DecodeImage, ReadsTheFirstThirtyGifFrames) {
  const std::vector<std::uint8_t> gif = make_gif(45, 8, 4);
  auto frames = decode_image_bytes(gif, {});
  ASSERT_TRUE(frames) << frames.error().detail;
  EXPECT_EQ(frames->size(), 30u);
  const ImageFrame& f = frames->at(0);
  // The first 16 bytes are four pixels in BGRA order: red, green, blue, then index 3, which is
  // transparent and so all zeros.
  EXPECT_EQ(std::vector<std::uint8_t>(f.pixels.begin(), f.pixels.begin() + 16),
            (std::vector<std::uint8_t>{0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 0, 0, 0, 0}));
}

TEST(DecodeImage, DamagedFilesGiveNoFrames) {
  const auto dir = core::testing::scratch_folder();
  const std::vector<std::uint8_t> png = make_png(dir, 12, 9), gif = make_gif(3, 12, 9);
  for (const auto* file : {&png, &gif}) {
    // Tries every shorter length from 0 up to one byte missing, so the end chunk of the PNG and
    // the terminator of the GIF are shown to be required.
    for (size_t length = 0; length < file->size(); ++length) {
      const std::vector<std::uint8_t> cut(file->begin(), file->begin() + std::ptrdiff_t(length));
      EXPECT_FALSE(decode_image_bytes(cut, {true, 20})) << length;
    }
  }
  // One bad frame fails the whole file: a code size of 12 bits in the second.
  std::vector<std::uint8_t> bad = gif;
  size_t seen = 0;
  // Stopping at i + 10 keeps the write below inside the file.
  for (size_t i = 0; i + 10 < bad.size(); ++i) {
    if (bad[i] == 0x2C && ++seen == 2) {  // an image descriptor; then its LZW code size
      // A descriptor takes 10 bytes with its marker, and these frames have no colour table of
      // their own, so the code size is at i + 10. GIF allows at most 8 there.
      bad[i + 10] = 12;
      break;
    }
  }
  ASSERT_EQ(seen, 2u);
  EXPECT_FALSE(decode_image_bytes(bad, {}));
  // At 20 bytes the text is long enough for both signature checks, so it is refused for its
  // content and not its length.
  const std::uint8_t text[] = "not an image at all";
  EXPECT_FALSE(decode_image_bytes(text, {}));
}

}  // namespace
}  // namespace kiv::ui
