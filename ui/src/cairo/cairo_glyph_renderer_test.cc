/*
 * Checks the glyph renderer with real fonts and files, first directly and then behind
 * SyncGlyphSource, which stores each rendering until it is taken and tells the waiters. The emoji
 * checks allow for font differences by comparing ratios and colour, while the art checks expect
 * exact sizes.
 */
#include "ui/src/cairo/cairo_glyph_renderer.h"

#include <gtest/gtest.h>

#include "core/src/testing/scratch_folder.h"
#include "ui/src/cairo/cairo_renderer.h"

namespace kiv::ui {
namespace {

TEST(CairoGlyphRenderer, RendersColourEmojiAtTheAskedSizeAndArtFromItsFolder) {
  const auto dir = core::testing::scratch_folder();
  auto engine = PangoTextEngine::create();
  ASSERT_TRUE(engine);
  CairoGlyphRenderer glyphs(std::move(*engine), dir);
  const auto small = glyphs.render("glyph:😂", 24), large = glyphs.render("glyph:😂", 48);
  ASSERT_EQ(small.size(), 1u);
  ASSERT_EQ(large.size(), 1u);
  // The 1 taken off is the renderer's spare pixel, which does not grow with the size and would
  // skew the ratio.
  EXPECT_NEAR(double(large[0].width - 1) / (small[0].width - 1), 2.0, 0.1);
  EXPECT_LT(small[0].width, 40u);
  bool coloured = false;
  const auto& px = large[0].pixels;
  // Bytes run blue, green, red, alpha, so this looks for an opaque pixel whose red beats its blue
  // by more than 60; black text would have none.
  for (size_t i = 0; i < px.size(); i += 4) coloured |= px[i + 3] == 255 && px[i + 2] > px[i] + 60;
  EXPECT_TRUE(coloured) << "the emoji is drawn in its own colours";

  EXPECT_TRUE(glyphs.render("sticker-missing.png", 56).empty());
  std::filesystem::create_directories(dir / "art");
  ASSERT_TRUE(write_png(dir / "art" / "sticker-a.png",
                        {200, 100, std::vector<std::uint8_t>(200 * 100 * 4, 255)}).ok());
  const auto sticker = glyphs.render("sticker-a.png", 56);
  ASSERT_EQ(sticker.size(), 1u);
  // 200 x 100 scaled to height 56 keeps its shape: 56 * 200 / 100 = 112.
  EXPECT_EQ(sticker[0].width, 112u);
  EXPECT_EQ(sticker[0].height, 56u);
}

TEST(SyncGlyphSource, RendersOnceAndHandsTheResultOver) {
  auto engine = PangoTextEngine::create();
  ASSERT_TRUE(engine);
  CairoGlyphRenderer glyphs(std::move(*engine), "/nonexistent");
  std::vector<Waiter> told;
  SyncGlyphSource source(glyphs, [&](Waiter w) { told.push_back(w); });
  EXPECT_FALSE(source.take("glyph:🙏", 24));
  source.request("glyph:🙏", 24, 7);
  // The second request finds the stored result, so waiter 8 is told without another render.
  source.request("glyph:🙏", 24, 8);
  EXPECT_EQ(source.renders(), 1);
  EXPECT_EQ(told, (std::vector<Waiter>{7, 8}));
  const auto result = source.take("glyph:🙏", 24);
  ASSERT_TRUE(result);
  EXPECT_FALSE(result->failed());
  // Taking removes the result, so a second take finds nothing.
  EXPECT_FALSE(source.take("glyph:🙏", 24));
  source.request("gif-none.gif", 24, kNoWaiter);
  // A failed rendering is still a result that can be taken, unlike one that was not requested.
  EXPECT_TRUE(source.take("gif-none.gif", 24)->failed());
}

}  // namespace
}  // namespace kiv::ui
