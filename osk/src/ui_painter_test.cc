#include "osk/src/ui_painter.h"

#include <gtest/gtest.h>

#include <vector>

#include "osk/src/testing/built_in_board.h"
#include "ui/src/testing/recording_renderer.h"

namespace kiv::osk {
namespace {

using Op = ui::testing::RecordedOp;
using testing::built_in_board;

std::vector<Op> draw(const PaintPlan& plan, ui::TextEngine* text, ui::PixelSize client = {815, 401}) {
  ui::testing::RecordingRenderer renderer;
  EXPECT_TRUE(paint_frame(renderer, text, plan, client));
  return renderer.ops();
}

// The start of the board at scale 1 with the first key pressed: the
// background, the first header at the top-left of its band, then the first
// key's face and outline half a pixel inside its rectangle, its label
// centred on whole pixels, each text clipped to its rectangle.
TEST(UiPainter, DrawsThePlanInOrderOnTheRenderer) {
  OskState board = built_in_board(1.0f);
  board.pressed = 0;
  ui::FakeTextEngine text;
  const std::vector<Op> ops = draw(paint_plan(board, {815, 401}), &text);
  ASSERT_GT(ops.size(), 14u);
  EXPECT_EQ(ops[0].kind, Op::kBeginFrame);
  EXPECT_EQ(ops[1].kind, Op::kFillRounded);
  EXPECT_EQ(ops[1].rect, (ui::RectF{0, 0, 815, 401}));
  EXPECT_EQ(ops[1].radius, 0);
  EXPECT_EQ(ops[1].color, kBackground);
  EXPECT_EQ(ops[2].kind, Op::kPushClip);
  EXPECT_EQ(ops[2].rect, (ui::RectF{14, 14, 600, 18}));
  EXPECT_EQ(ops[3].kind, Op::kText);
  EXPECT_EQ(ops[3].rect.x, 14);
  EXPECT_EQ(ops[3].rect.y, 14);
  EXPECT_EQ(ops[3].color, kHeaderText);
  EXPECT_EQ(ops[4].kind, Op::kPopClip);
  // Five headers of three calls each, then the first key.
  const Op& face = ops[17];
  const Op& outline = ops[18];
  EXPECT_EQ(face.kind, Op::kFillRounded);
  EXPECT_EQ(face.rect, (ui::RectF{14.5f, 32.5f, 35, 35}));
  EXPECT_EQ(face.radius, 4);
  EXPECT_EQ(face.color, kKeyPressed);
  EXPECT_EQ(outline.kind, Op::kStrokeRounded);
  EXPECT_EQ(outline.rect, face.rect);
  EXPECT_EQ(outline.width, 1);
  EXPECT_EQ(outline.color, kKeyBorder);
  // The fake lays a scalar out 0.5 x 21 wide and 1.25 x 21 high.
  EXPECT_EQ(ops[19].rect, (ui::RectF{14, 32, 36, 36}));
  EXPECT_EQ(ops[20].kind, Op::kText);
  EXPECT_EQ(ops[20].rect.x, 14 + 12);
  EXPECT_EQ(ops[20].rect.y, 32 + 4);
  EXPECT_EQ(ops[20].color, kLabelText);
  EXPECT_EQ(ops[22].color, kKeyFace);  // the next key is not pressed
  EXPECT_EQ(ops.back().kind, Op::kEndFrame);
}

TEST(UiPainter, TextNeedsAnEngineAndAText) {
  const PaintPlan plan{
      FillRect{{0, 0, 40, 30}, kBackground},
      RoundRect{{2, 2, 20, 20}, 8, kKeyBorder, 1, kKeyFace},
      DrawText{{2, 2, 20, 20}, "", label_font("", 1.0f), kLabelText, TextPlacement::kCentred},
      // Too small for its pen: nothing is drawn.
      RoundRect{{30, 2, 30, 20}, 8, kKeyBorder, 1, kKeyFace},
      DrawText{{2, 2, 20, 20}, "Tab", label_font("Tab", 1.0f), kLabelText, TextPlacement::kCentred},
  };
  std::vector<Op::Kind> kinds;
  ui::FakeTextEngine text;
  for (const Op& op : draw(plan, &text, {40, 30})) kinds.push_back(op.kind);
  EXPECT_EQ(kinds, (std::vector<Op::Kind>{Op::kBeginFrame, Op::kFillRounded, Op::kFillRounded,
                                          Op::kStrokeRounded, Op::kPushClip, Op::kText, Op::kPopClip,
                                          Op::kEndFrame}));
  kinds.clear();
  for (const Op& op : draw(plan, nullptr, {40, 30})) kinds.push_back(op.kind);
  EXPECT_EQ(kinds, (std::vector<Op::Kind>{Op::kBeginFrame, Op::kFillRounded, Op::kFillRounded,
                                          Op::kStrokeRounded, Op::kEndFrame}));
}

TEST(UiPainter, NoFrameNoPicture) {
  ui::testing::RecordingRenderer renderer;
  renderer.fail_begin = true;
  EXPECT_FALSE(paint_frame(renderer, nullptr, paint_plan(OskState{}, {10, 10}), {10, 10}));
  renderer.fail_begin = false;
  renderer.fail_end = true;
  EXPECT_FALSE(paint_frame(renderer, nullptr, paint_plan(OskState{}, {10, 10}), {10, 10}));
}

}  // namespace
}  // namespace kiv::osk
