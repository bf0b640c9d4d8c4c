/*
 * Checks the drawing code by the exact operations it sends to a recording renderer: their kinds in
 * order, then selected rectangles, colours and widths. The fixture joins that renderer, a fake
 * text engine and a table of glyph bitmaps in one canvas, and its draw helper builds settled
 * transitions and a draw list from plain items. Operations pile up across draws, so a test that
 * draws twice clears them in between if it looks at positions. Path outlines, tints and colour
 * keys are compared directly as returned values.
 */
#include <gtest/gtest.h>

#include "ui/src/drawing.h"
#include "ui/src/testing/recording_renderer.h"
#include "ui/src/testing/scenes.h"

namespace kiv::ui {
namespace {

using testing::RecordedOp;
using testing::RecordingRenderer;
using Op = RecordedOp;
using testing::item;

struct Drawing : ::testing::Test {
  // The canvas takes ownership of the renderer while the raw pointer stays behind for reading the
  // operations. Whatever begin_frame records is cleared so that index 0 is the first operation of
  // the test.
  Drawing() : canvas(std::unique_ptr<Renderer>(renderer), text, glyphs) {
    (void)canvas.begin_frame(200, 200, 1);
    renderer->ops().clear();
  }
  // Draws items that have been on screen for a while (no transitions running).
  void draw(const std::vector<SceneItem>& items, DrawContext context = {}) {
    transitions.clear();
    for (const SceneItem& i : items) transitions.push_back(new_transition(i, -100));
    std::vector<DrawEntry> list;
    // A separate loop, because the entries point into `transitions`: taking addresses while that
    // vector still grows would leave them dangling.
    for (size_t i = 0; i < items.size(); ++i) list.push_back({&items[i], &transitions[i]});
    draw_items(list, canvas, context);
  }
  std::vector<Op::Kind> kinds() {
    std::vector<Op::Kind> k;
    for (const Op& op : renderer->ops()) k.push_back(op.kind);
    return k;
  }
  // Members are built in this order, whatever the initializer list says. The renderer, text engine
  // and glyphs must precede the canvas that is constructed from them, and they outlive it on
  // destruction, except for the renderer, which the canvas owns.
  RecordingRenderer* renderer = new RecordingRenderer;
  FakeTextEngine text;
  testing::TableGlyphSource glyphs;
  Canvas canvas;
  std::vector<ItemTransition> transitions;
};

// The layer 0 item is painted first, then the highlight between its clip operations, then the
// items of layers 2 and 3 without a second highlight.
TEST_F(Drawing, TheHighlightComesOnceBeforeTheFirstItemOfLayerTwo) {
  const Highlight hl{"row:a", {Color{0, 0, 1, 1}, std::nullopt, 0, std::nullopt},
                     {ShapeOutline::kRounded, false, 4, 0, 0}, RectF{0, 0, 100, 100}};
  DrawContext context;
  context.origin = {14, 14};
  context.highlight = &hl;
  context.highlight_rect = RectF{1, 2, 30, 10};
  draw({item("bg", {0, 0, 10, 10}, 0), item("a", {0, 0, 10, 10}, 2), item("b", {0, 0, 10, 10}, 3)},
       context);
  ASSERT_EQ(kinds(), (std::vector{Op::kFillRounded, Op::kPushClip, Op::kFillRounded, Op::kPopClip,
                                  Op::kFillRounded, Op::kFillRounded}));
  // The clip and the highlight's rectangle both move by the origin: (1, 2) plus (14, 14) is (15,
  // 16). The highlight is painted at its animated rectangle.
  EXPECT_EQ(renderer->ops()[1].rect, (RectF{14, 14, 100, 100}));
  EXPECT_EQ(renderer->ops()[2].rect, (RectF{15, 16, 30, 10}));
  EXPECT_EQ(renderer->ops()[2].color, (Color{0, 0, 1, 1}));

  // The context still carries the highlight here, so its absence comes from the layers alone.
  renderer->ops().clear();
  draw({item("bg", {0, 0, 10, 10}, 0), item("c", {0, 0, 10, 10}, 1)}, context);
  EXPECT_EQ(kinds(), (std::vector{Op::kFillRounded, Op::kFillRounded}));  // no layer 2: none
}

TEST_F(Drawing, SkipsInvisibleItemsBeforeTheirClipAndItemsOutsideIt) {
  SceneItem hidden = item("hidden", {0, 0, 10, 10});
  hidden.clip = RectF{0, 0, 50, 50};
  // This item starts at y = 100, past its clip's bottom at 50. The next ends at 10, before its
  // clip begins at 20. The last spans 45 to 55 across the edge at 50 and has to be drawn.
  SceneItem above = item("above", {0, 100, 10, 10});
  above.clip = RectF{0, 0, 50, 50};
  SceneItem below = item("below", {0, 0, 10, 10});
  below.clip = RectF{0, 20, 50, 50};
  SceneItem partly = item("partly", {0, 45, 10, 10});
  partly.clip = RectF{0, 0, 50, 50};
  std::vector<SceneItem> items = {hidden, above, below, partly};
  // The list is built by hand because the draw helper would recreate the transitions and lose the
  // disappearance set below.
  transitions.clear();
  std::vector<DrawEntry> list;
  for (const SceneItem& i : items) transitions.push_back(new_transition(i, -100));
  transitions[0].disappear_active = true;
  // Begun 50 seconds before the draw at time 0, so the fade has ended and the opacity is 0. A clip
  // pushed for this item would show up as an extra operation.
  transitions[0].disappear_start = -50;
  for (size_t i = 0; i < items.size(); ++i) list.push_back({&items[i], &transitions[i]});
  draw_items(list, canvas, {});
  ASSERT_EQ(kinds(), (std::vector{Op::kPushClip, Op::kFillRounded, Op::kPopClip}));
  EXPECT_EQ(renderer->ops()[1].rect.y, 45);
}

TEST_F(Drawing, CalloutOutlinesFollowTheirPointer) {
  using E = PathElement;
  // Every corner in these outlines has radius 10, so the helper needs only the end point.
  const auto arc = [](PointF p) { return E{E::kArc, p, {}, 10, true}; };
  const auto line = [](PointF p) { return E{E::kLine, p, {}, 0, true}; };
  // Top pointer at c = 60 in (0, 0, 200, 80), r = 10, depth 12: T = 12, X = 60.
  const Path top = callout_path({ShapeOutline::kCallout, true, 10, 12, 60}, {0, 0, 200, 80});
  const std::vector<E> expected_top = {
      {E::kMove, {10, 12}, {}, 0, true}, line({50, 12}), {E::kQuad, {54, -1}, {57, 1.5f}, 0, true},
      line({68, 12}), line({190, 12}), arc({200, 22}), line({200, 70}), arc({190, 80}),
      line({10, 80}), arc({0, 70}), line({0, 22}), arc({10, 12}), {E::kClose, {}, {}, 0, true}};
  EXPECT_EQ(top.elements, expected_top);
  // Left pointer: L = 12, Y = 30.
  const Path left = callout_path({ShapeOutline::kCallout, false, 10, 12, 30}, {0, 0, 200, 80});
  const std::vector<E> expected_left = {
      {E::kMove, {22, 0}, {}, 0, true}, line({190, 0}), arc({200, 10}), line({200, 70}),
      arc({190, 80}), line({22, 80}), arc({12, 70}), line({12, 36}),
      {E::kQuad, {-1, 36.5f}, {1.5f, 34}, 0, true}, line({12, 20}), line({12, 10}), arc({22, 0}),
      {E::kClose, {}, {}, 0, true}};
  EXPECT_EQ(left.elements, expected_left);
  // Near an edge the pointer keeps r + 10 (top) or r + 8 (left) from the corner.
  EXPECT_EQ(callout_path({0, true, 10, 12, 0}, {0, 0, 200, 80}).elements[1].p1.x, 20 - 10);
  // Element 1 is the line to the pointer's left foot, X - 10. An oversized c is limited to 200 -
  // 10 - 10 = 180, which puts the foot at 170.
  EXPECT_EQ(callout_path({0, true, 10, 12, 999}, {0, 0, 200, 80}).elements[1].p1.x, 180 - 10);
  EXPECT_EQ(callout_path({0, false, 10, 12, 0}, {0, 0, 200, 80}).elements[7].p1.y, 18 + 6);
  // Element 7 is the line to Y + 6 on the left edge. The limit is 80 - 10 - 8 = 62, so the line
  // ends at 68.
  EXPECT_EQ(callout_path({0, false, 10, 12, 999}, {0, 0, 200, 80}).elements[7].p1.y, 62 + 6);
}

TEST_F(Drawing, ShapesLayShadowFillAndStrokeAndCalloutsUseTheirPath) {
  SceneItem card = item("card", {0, 0, 40, 20});
  // The outline's own radius is 0, which shows that a pill takes its radius from the height.
  card.content = ShapeContent{{Color{1, 1, 1, 1}, Color{0, 0, 0, 1}, 2, Color{0, 0, 0, 0.5f}},
                              {ShapeOutline::kPill, false, 0, 0, 0}};
  SceneItem bubble = item("bubble", {0, 0, 100, 60});
  // The callout has a shadow colour too, yet only a fill and a stroke are expected from it.
  bubble.content = ShapeContent{{Color{1, 1, 1, 1}, Color{0, 0, 0, 1}, 2, Color{0, 0, 0, 1}},
                                {ShapeOutline::kCallout, false, 12, 12, 20}};
  draw({card, bubble});
  ASSERT_EQ(kinds(), (std::vector{Op::kFillRounded, Op::kFillRounded, Op::kStrokeRounded,
                                  Op::kFillPath, Op::kStrokePath}));
  EXPECT_EQ(renderer->ops()[0].rect, (RectF{0, 3, 40, 20}));  // the shadow, 3 DIPs down
  EXPECT_EQ(renderer->ops()[1].radius, 10);                   // a pill: half its height
  EXPECT_EQ(renderer->ops()[4].width, 2);
}

TEST_F(Drawing, TextRunsBlendTheirColoursAndStruckRunsAreRed) {
  const LaidOutText t = *text.layout("ab", {kBanglaFamily, 400, 20});
  TextRun run;
  run.layout = t.layout;
  run.width = t.width;
  run.baseline = t.baseline;
  run.color_a = {1, 0, 0, 1};
  run.color_b = {0, 0, 1, 0.5f};
  run.x = 3;
  SceneItem plain = item("plain", {10, 10, 50, 25});
  plain.content = TextContent{{run}};
  // Copies of one run, so selection and striking are the only differences that can change the
  // colour.
  SceneItem selected = plain;
  selected.key = "selected";
  selected.selected = true;
  SceneItem struck = plain;
  struck.key = "struck";
  std::get<TextContent>(struck.content).runs[0].struck = true;
  draw({plain, selected, struck});
  // The struck item adds the fourth operation: its line follows its text, and so lies over it.
  ASSERT_EQ(kinds(), (std::vector{Op::kText, Op::kText, Op::kText, Op::kFillRounded}));
  EXPECT_EQ(renderer->ops()[0].color, run.color_a);
  EXPECT_EQ(renderer->ops()[0].rect.x, 13);
  EXPECT_EQ(renderer->ops()[1].color, run.color_b);
  EXPECT_EQ(renderer->ops()[2].color, kStruckRed);
  // The line starts at the run's x, 10 + 3, and is as wide as the run; its top is 10 + 12.4 =
  // 22.4.
  EXPECT_EQ(renderer->ops()[3].rect, (RectF{13, 10 + 0.62f * 20, 20, 1.4f}));
  EXPECT_EQ(renderer->ops()[3].radius, 0.7f);
}

TEST_F(Drawing, EmojiRunsDrawTheirGlyphAtItsOwnSize) {
  // The frame's 30 x 28 differs from the run's size of 24, which separates the size asked for from
  // the size drawn.
  glyphs.table["glyph:🙂"] = testing::solid_frames(1, 30, 28);
  SceneItem emoji = item("e", {10, 10, 50, 30});
  TextRun run;
  run.emoji = "🙂";
  run.size = 24;
  run.x = 2;
  emoji.content = TextContent{{run}};
  draw({emoji});
  ASSERT_EQ(glyphs.requests.size(), 1u);
  // The request is made in pixels, which equal DIPs in this fixture's frame.
  EXPECT_EQ(glyphs.requests[0], (std::pair<std::string, std::uint32_t>{"glyph:🙂", 24}));
  ASSERT_EQ(kinds(), (std::vector{Op::kBitmap}));
  EXPECT_EQ(renderer->ops()[0].rect, (RectF{12, 10, 30, 28}));
}

TEST_F(Drawing, ImagesPlayAtFifteenFramesASecondAndFitTheirRectangle) {
  // The sources cover shrinking by 0.25, enlarging by 2.5 and a tall picture limited by its
  // height, which scales by 1.25 to 25 x 50.
  glyphs.table["gif-a.gif"] = testing::solid_frames(4, 200, 100);
  glyphs.table["gif-b.gif"] = testing::solid_frames(4, 20, 10);
  glyphs.table["sticker-c.png"] = testing::solid_frames(1, 20, 40);
  const SceneItem big = testing::image_item("a", "gif-a.gif", {0, 0, 50, 50});
  const SceneItem small = testing::image_item("b", "gif-b.gif", {0, 0, 50, 50});
  const SceneItem png = testing::image_item("c", "sticker-c.png", {0, 0, 50, 50});
  DrawContext at;
  at.time = 0.2;  // frame 3
  draw({big, small, png}, at);
  ASSERT_EQ(kinds(), (std::vector{Op::kBitmap, Op::kBitmap, Op::kBitmap}));
  EXPECT_EQ(renderer->ops()[0].rect, (RectF{0, 12.5f, 50, 25}));  // scaled down, centred
  EXPECT_EQ(renderer->ops()[1].rect, (RectF{0, 12.5f, 50, 25}));  // scaled up
  EXPECT_EQ(renderer->ops()[2].rect, (RectF{12.5f, 0, 25, 50}));
  // Finds the frame by the identity of its bitmap, since frames of equal size cannot be told apart
  // by their rectangles. It asks at 50, the pixel size used in the draw, to reach the same entry;
  // -1 means no frame matched.
  const auto frame_of = [&](size_t op, const std::string& key) {
    const BitmapEntry* e = canvas.glyph_bitmap(key, 50);
    for (size_t i = 0; i < e->bitmaps.size(); ++i) {
      if (e->bitmaps[i].get() == renderer->ops()[op].object) return int(i);
    }
    return -1;
  };
  EXPECT_EQ(frame_of(0, "gif-a.gif"), 3);
  EXPECT_EQ(frame_of(1, "gif-b.gif"), 3);  // in step with the other GIF
  renderer->ops().clear();
  // 0.3 x 15 = 4.5, cut to 4, so the four frames begin again.
  at.time = 0.3;  // 4 mod 4
  draw({big}, at);
  EXPECT_EQ(frame_of(0, "gif-a.gif"), 0);

  renderer->ops().clear();
  at.static_pass = true;
  draw({big, testing::mascot_item("m", {0, 0, 30, 30}), png}, at);
  EXPECT_EQ(kinds(), (std::vector{Op::kBitmap}));  // only the PNG
}

TEST_F(Drawing, MascotsAreTintedOncePerColourAndWidth) {
  SceneItem navy = testing::mascot_item("navy", {0, 0, 50, 50});
  SceneItem coral = navy;
  coral.key = "coral";
  coral.content = MascotContent{{0.9f, 0.34f, 0.29f, 1}};
  SceneItem navy_faded = navy;
  navy_faded.key = "faded";
  std::get<MascotContent>(navy_faded.content).color.a = 0.3f;  // alpha is not part of the key
  draw({navy, coral, navy_faded});
  // Three mascots need two bitmaps: the faded one finds navy's tint, because their keys are equal.
  EXPECT_EQ(renderer->bitmaps_created(), 2);
  ASSERT_TRUE(canvas.mascot().mask);
  EXPECT_EQ(canvas.mascot().mask->width, 50u);
  const auto bitmaps = kinds();
  EXPECT_EQ(std::count(bitmaps.begin(), bitmaps.end(), Op::kBitmap), 3);
  EXPECT_EQ(std::count(bitmaps.begin(), bitmaps.end(), Op::kFillEllipse), 6);  // two eyes each
  // The body is drawn under the pose's transform and the eyes with it; then
  // the identity comes back.
  EXPECT_EQ(renderer->ops().back().transform, Affine{});

  // Only the width changes. The colour was tinted before, but at 50 pixels, so it has to be made
  // again for the new mask.
  SceneItem wide = navy;
  wide.rect.w = 60;
  draw({wide});
  EXPECT_EQ(canvas.mascot().mask->width, 60u);
  EXPECT_EQ(canvas.mascot().tinted.size(), 1u);  // the old tints went with the old mask
}

TEST(TintMask, PremultipliesTheColourByTheMask) {
  const std::uint8_t mask[] = {0, 128, 255};
  // The colour's alpha of 0.7 must leave no trace: the output alpha is the mask byte itself.
  const std::vector<std::uint8_t> pixels = tint_mask(mask, {1.0f, 0.5f, 0.2f, 0.7f});
  const std::vector<std::uint8_t> expected = {0,  0,  0,   0,          // transparent
                                              26, 64, 128, 128,        // round(0.2 x 128) = 26
                                              51, 128, 255, 255};      // round(0.5 x 255) = 128
  EXPECT_EQ(pixels, expected);
  // The key truncates where the tint rounds: 0.5 x 255 = 127.5 gives 7F here but 128 in the pixels
  // above.
  EXPECT_EQ(mascot_color_key({1, 0.5f, 0.2f, 0.1f}), 0xFF7F33u);
}

TEST_F(Drawing, IconsAreCentredInTheirRectangle) {
  SceneItem emoji = item("i0", {0, 0, 30, 30});
  emoji.content = IconContent{nullptr, 0, 0, Color{1, 0, 0, 1}, Color{0, 1, 0, 1}, IconContent::kEmoji};
  SceneItem gif = item("i2", {0, 0, 30, 30});
  gif.content = IconContent{nullptr, 0, 0, Color{1, 0, 0, 1}, Color{0, 1, 0, 1}, IconContent::kGifs};
  draw({emoji, gif});  // a GIF icon without its text draws nothing
  ASSERT_EQ(kinds(), (std::vector{Op::kStrokeEllipse, Op::kFillEllipse, Op::kFillEllipse, Op::kStrokePath}));
  // A circle 14 across in a 30 square leaves 8 on each side.
  EXPECT_EQ(renderer->ops()[0].rect, (RectF{8, 8, 14, 14}));
  EXPECT_EQ(renderer->ops()[0].width, 1.6f);
  // The path's points are offsets from the rectangle's centre at (15, 15).
  EXPECT_EQ(renderer->ops()[3].path.elements[0].p1, (PointF{15 - 3.4f, 15 + 1.2f}));

  renderer->ops().clear();
  const LaidOutText label = *text.layout("GIF", {kLatinFamily, 900, 9});
  gif.content = IconContent{label.layout, label.width, label.height, Color{1, 0, 0, 1},
                            Color{0, 1, 0, 1}, IconContent::kGifs};
  // The settled transition of a selected item puts p at 1, so the label takes colour B in full.
  gif.selected = true;
  SceneItem clip = item("i4", {0, 0, 30, 30});
  clip.content = IconContent{nullptr, 0, 0, Color{1, 0, 0, 1}, Color{0, 1, 0, 1}, IconContent::kClipboard};
  draw({gif, clip});
  ASSERT_EQ(kinds(), (std::vector{Op::kText, Op::kStrokeRounded, Op::kStrokeRounded, Op::kFillRounded,
                                  Op::kStrokePath}));
  EXPECT_EQ(renderer->ops()[0].color, (Color{0, 1, 0, 1}));  // selected: colour B
  // The label is 13.5 wide, so centring starts it at 15 - 6.75 = 8.25.
  EXPECT_EQ(renderer->ops()[0].rect.x, 15 - 13.5f / 2);
  // Centred across, (30 - 11) / 2 = 9.5, while its vertical middle, 15.75, lies slightly below
  // that of the rectangle.
  EXPECT_EQ(renderer->ops()[2].rect, (RectF{9.5f, 9, 11, 13.5f}));
}

}  // namespace
}  // namespace kiv::ui
