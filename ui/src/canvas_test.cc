#include <gtest/gtest.h>

#include "ui/src/canvas.h"
#include "ui/src/drawing.h"
#include "ui/src/process_drawing.h"
#include "ui/src/shadow.h"
#include "ui/src/testing/recording_renderer.h"
#include "ui/src/testing/scenes.h"

namespace kiv::ui {
namespace {

using testing::RecordingRenderer;

class RefusingEngine final : public TextEngine {
 public:
  std::optional<LaidOutText> layout(std::string_view, const Font&) override { return std::nullopt; }
};

struct CanvasTest : ::testing::Test {
  CanvasTest() : canvas(std::unique_ptr<Renderer>(renderer), text, glyphs, 42) {}
  RecordingRenderer* renderer = new RecordingRenderer;
  FakeTextEngine text;
  testing::TableGlyphSource glyphs;
  Canvas canvas;
};

TEST_F(CanvasTest, LayoutsAreCachedAndDroppedWholeAbove4000) {
  const Font font{kBanglaFamily, 400, 18};
  for (int i = 0; i < 4000; ++i) ASSERT_TRUE(canvas.layout_text(std::to_string(i), font));
  EXPECT_EQ(canvas.layout_cache_size(), 4000u);
  ASSERT_TRUE(canvas.layout_text("0", font));  // a hit lays nothing out
  EXPECT_EQ(text.calls(), 4000);
  ASSERT_TRUE(canvas.layout_text("new", font));  // 4000 held: kept
  EXPECT_EQ(canvas.layout_cache_size(), 4001u);
  ASSERT_TRUE(canvas.layout_text("newer", font));  // 4001 held: emptied first
  EXPECT_EQ(canvas.layout_cache_size(), 1u);
  // The same text in another weight or size is another layout.
  ASSERT_TRUE(canvas.layout_text("newer", {kBanglaFamily, 700, 18}));
  ASSERT_TRUE(canvas.layout_text("newer", {kBanglaFamily, 400, 18.5f}));
  EXPECT_EQ(canvas.layout_cache_size(), 3u);
}

TEST(CanvasLayout, FallsBackToASpaceThenFails) {
  RefusingEngine refusing;
  testing::TableGlyphSource glyphs;
  Canvas canvas(std::make_unique<RecordingRenderer>(), refusing, glyphs);
  const auto laid = canvas.layout_text_or_space("x", {kLatinFamily, 400, 12});
  ASSERT_FALSE(laid);
  EXPECT_EQ(laid.error().detail, "DirectWrite lays out text");
}

TEST_F(CanvasTest, BitmapsAreKeptWithinTheirBudgetOldestFirst) {
  // 1024 x 1024 pixels: 4 MiB, costing 8 MiB.
  for (int i = 0; i < 5; ++i) glyphs.table["k" + std::to_string(i)] = testing::solid_frames(1, 1024, 1024);
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(canvas.glyph_bitmap("k" + std::to_string(i), 10));
  EXPECT_EQ(canvas.bitmap_cache_cost(), 32u << 20);
  EXPECT_EQ(canvas.bitmap_cache_count(), 4u);
  ASSERT_TRUE(canvas.glyph_bitmap("k4", 10));
  EXPECT_EQ(canvas.bitmap_cache_count(), 4u);
  EXPECT_EQ(glyphs.requests.size(), 5u);
  EXPECT_EQ(glyphs.last_waiter, 42u);
  ASSERT_TRUE(canvas.glyph_bitmap("k1", 10));  // still cached
  EXPECT_EQ(glyphs.requests.size(), 5u);
  EXPECT_TRUE(canvas.glyph_bitmap("k0", 10));  // evicted: rendered again
  EXPECT_EQ(glyphs.requests.size(), 6u);
}

TEST_F(CanvasTest, AFailedRenderIsNotAskedForAgainWhileShown) {
  glyphs.table["sticker-missing.png"] = std::make_shared<std::vector<ImageFrame>>();
  for (int paint = 0; paint < 5; ++paint) EXPECT_FALSE(canvas.glyph_bitmap("sticker-missing.png", 56));
  EXPECT_EQ(glyphs.requests.size(), 1u);
  EXPECT_TRUE(canvas.glyph_bitmap("sticker-missing.png", 57) == nullptr);  // another size asks
  EXPECT_EQ(glyphs.requests.size(), 2u);
  canvas.forget_failed_glyphs();  // the window was hidden
  EXPECT_FALSE(canvas.glyph_bitmap("sticker-missing.png", 56));
  EXPECT_EQ(glyphs.requests.size(), 3u);
}

TEST_F(CanvasTest, APendingRenderShowsNothingUntilItArrives) {
  glyphs.answer_at_once = false;
  glyphs.table["glyph:😀"] = testing::solid_frames(1, 4, 4);
  EXPECT_FALSE(canvas.glyph_bitmap("glyph:😀", 24));
  glyphs.answer_at_once = true;
  const BitmapEntry* entry = canvas.glyph_bitmap("glyph:😀", 24);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->bitmaps.size(), 1u);
  EXPECT_EQ(entry->frames->front().width, 4u);
}

TEST_F(CanvasTest, FramesWhoseBitmapsFailAreLeftOut) {
  glyphs.table["gif-x.gif"] = testing::solid_frames(3, 4, 4);
  renderer->fail_bitmaps = true;
  const BitmapEntry* entry = canvas.glyph_bitmap("gif-x.gif", 10);
  ASSERT_TRUE(entry);
  EXPECT_TRUE(entry->bitmaps.empty());
  EXPECT_EQ(entry->frames->size(), 3u);  // kept for the software pass
}

TEST_F(CanvasTest, ANewSurfaceSizeOrScaleInvalidatesTheKeptShadow) {
  ASSERT_TRUE(canvas.begin_frame(10, 10, 1));
  canvas.software().shadow.valid = true;
  ASSERT_TRUE(canvas.begin_frame(10, 10, 1));
  EXPECT_TRUE(canvas.software().shadow.valid);
  ASSERT_TRUE(canvas.begin_frame(12, 10, 1));
  EXPECT_FALSE(canvas.software().shadow.valid);
  canvas.software().shadow.valid = true;
  canvas.mascot().tinted.emplace_back(1, nullptr);
  ASSERT_TRUE(canvas.begin_frame(12, 10, 1.5f));
  EXPECT_FALSE(canvas.software().shadow.valid);
  EXPECT_TRUE(canvas.mascot().tinted.empty());
}

// A window made after another in the same process takes what the first
// made: the frames it took from the glyph source, the mascot's mask and,
// once the first has gone, its shadow's buffers.
TEST(ProcessDrawingTest, ALaterWindowFindsWhatAnEarlierOneMade) {
  ProcessDrawing drawing;
  FakeTextEngine text;
  testing::TableGlyphSource glyphs;
  glyphs.table["sticker-love.png"] = testing::solid_frames(1, 8, 8);
  glyphs.table["sticker-gone.png"] = {};  // fails
  const auto window = [&] {
    auto canvas = std::make_unique<Canvas>(std::make_unique<RecordingRenderer>(), text, glyphs, 1, &drawing);
    EXPECT_TRUE(canvas->begin_frame(40, 30, 1));
    std::vector<std::uint8_t> px(40 * 30 * 4, 255);
    shadow_whole_surface(canvas->software().shadow, {px.data(), 40, 30}, 2, 1, 0.5f);
    return canvas;
  };
  std::unique_ptr<Canvas> first = window();
  ASSERT_TRUE(first->glyph_bitmap("sticker-love.png", 8));
  EXPECT_FALSE(first->glyph_bitmap("sticker-gone.png", 8));
  ASSERT_TRUE(ensure_mascot_mask(*first, 30));
  const std::uint8_t* plane = first->software().shadow.alpha.data();
  first.reset();

  std::unique_ptr<Canvas> second = window();
  EXPECT_EQ(second->software().shadow.alpha.data(), plane);
  ASSERT_TRUE(second->glyph_bitmap("sticker-love.png", 8));
  EXPECT_FALSE(second->glyph_bitmap("sticker-gone.png", 8));
  // Asked once for the picture, twice for the failure.
  EXPECT_EQ(glyphs.requests.size(), 3u);
  ASSERT_TRUE(ensure_mascot_mask(*second, 30));
  EXPECT_EQ(second->mascot().mask, drawing.mascot_mask(30));
}

TEST(ProcessDrawingTest, BuffersComeBackTheSmallestThatFitsWithinTheBudget) {
  ProcessDrawing drawing;
  DrawBuffer<std::uint8_t> small(100), large(1000);
  const std::uint8_t* small_data = small.data();
  const std::uint8_t* large_data = large.data();
  drawing.give(std::move(large));
  drawing.give(std::move(small));
  EXPECT_EQ(drawing.take_bytes(50).data(), small_data);
  const DrawBuffer<std::uint8_t> taken = drawing.take_bytes(600);
  EXPECT_EQ(taken.data(), large_data);
  EXPECT_EQ(taken.size(), 600u);
  EXPECT_NE(drawing.take_bytes(600).data(), large_data);  // taken already: made anew
  // Past the budget the oldest go.
  DrawBuffer<std::uint16_t> first(ProcessDrawing::kBufferBudget / 2), second(ProcessDrawing::kBufferBudget / 2);
  const std::uint16_t* second_data = second.data();
  drawing.give(std::move(first));
  drawing.give(std::move(second));
  EXPECT_EQ(drawing.take_words(10).data(), second_data);
  EXPECT_EQ(drawing.take_words(10).size(), 10u);
}

// What a window had to make anew is made once more for the next window,
// beside what was given back, within the budget.
TEST(ProcessDrawingTest, SparesAreMadeOfWhatTakesMadeAnew) {
  ProcessDrawing drawing;
  const DrawBuffer<std::uint8_t> surface = drawing.take_bytes(4000);
  const DrawBuffer<std::uint16_t> plane = drawing.take_words(1000);
  DrawBuffer<std::uint16_t> rows = drawing.take_words(1000);
  drawing.give(std::move(rows));  // back after a blur: it serves one of the two
  drawing.make_spares();
  EXPECT_EQ(drawing.kept_bytes(), 4000u + 2 * 1000 * 2);
  drawing.make_spares();  // nothing made anew since
  EXPECT_EQ(drawing.kept_bytes(), 4000u + 2 * 1000 * 2);

  // A second window while the first holds its own finds every one.
  EXPECT_EQ(drawing.take_bytes(4000).size(), 4000u);
  EXPECT_EQ(drawing.take_words(1000).size(), 1000u);
  EXPECT_EQ(drawing.take_words(900).size(), 900u);
  EXPECT_EQ(drawing.kept_bytes(), 0u);
  drawing.make_spares();
  EXPECT_EQ(drawing.kept_bytes(), 0u);

  // None past the budget.
  (void)drawing.take_bytes(ProcessDrawing::kBufferBudget + 1);
  drawing.make_spares();
  EXPECT_EQ(drawing.kept_bytes(), 0u);

  // Buffers given back long ago (other sizes) make room for a spare.
  constexpr size_t kQuarter = ProcessDrawing::kBufferBudget / 4;
  for (int i = 0; i < 4; ++i) drawing.give(DrawBuffer<std::uint8_t>(kQuarter));
  (void)drawing.take_words(1000);
  drawing.make_spares();
  EXPECT_EQ(drawing.kept_bytes(), 3 * kQuarter + 2000);
  (void)drawing.take_words(1000);
  EXPECT_EQ(drawing.kept_bytes(), 3 * kQuarter);
}

}  // namespace
}  // namespace kiv::ui
