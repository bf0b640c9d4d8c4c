/*
 * Checks the command list that paint_plan builds from the built-in board: its order, rectangles,
 * colours and fonts, at scale 1.0 and at two fractional scales. Commands are picked by fixed index
 * and read with std::get, which throws when the command there is of another kind, so a change in
 * the order fails as well. The remaining tests cover the choice of label font, the pressed key's
 * face and the empty state.
 */
#include "osk/src/paint.h"

#include <gtest/gtest.h>

#include "osk/src/layout.h"
#include "osk/src/testing/built_in_board.h"

namespace kiv::osk {
namespace {

using testing::built_in_board;

TEST(Paint, OrderAndColoursAtScaleOne) {
  const PaintPlan plan = paint_plan(built_in_board(1.0f), {815, 401});
  // One background, five headers, then a face and a label for each of 111 keys, 228 commands in
  // all. The headers therefore stand at 1 to 5 and the first key's face and label at 6 and 7, the
  // indices used below.
  ASSERT_EQ(plan.size(), 1u + 5u + 2u * 111u);
  EXPECT_EQ(std::get<FillRect>(plan[0]), (FillRect{{0, 0, 815, 401}, kBackground}));
  EXPECT_EQ(std::get<DrawText>(plan[1]),
            (DrawText{{14, 14, 614, 32}, "CONSONANTS", {"Segoe UI", 600, 11}, kHeaderText,
                      TextPlacement::kTopLeft}));
  EXPECT_EQ(std::get<DrawText>(plan[5]).text, "LESS USED");
  EXPECT_EQ(std::get<RoundRect>(plan[6]), (RoundRect{{14, 32, 50, 68}, 8, kKeyBorder, 1, kKeyFace}));
  EXPECT_EQ(std::get<DrawText>(plan[7]),
            (DrawText{{14, 32, 50, 68}, "\u0995", {"Nirmala UI", 400, 21}, kLabelText,
                      TextPlacement::kCentred}));
  // The last command is Enter's label, in the Latin font.
  EXPECT_EQ(std::get<DrawText>(plan.back()).font, (ui::Font{"Segoe UI", 500, 13}));
  EXPECT_EQ(std::get<DrawText>(plan.back()).text, "Enter");
}

TEST(Paint, ScalesTruncate) {
  struct Case {
    float scale;
    ui::PixelRect key;
    ui::PixelRect header;
    int32_t corner;
    float bangla, latin, heading;  // character heights, GDI's -21, -13 and -11 at 1.0
  } cases[] = {
      {1.25f, {17, 40, 62, 85}, {17, 17, 767, 40}, 10, 26, 16, 13},
      {1.5f, {21, 48, 75, 102}, {21, 21, 921, 48}, 12, 31, 19, 16},
  };
  for (const Case& c : cases) {
    // The 1 by 1 client area shows that keys and headers follow the state's scale and not the
    // client size. At 1.25 the key's left edge 14 becomes 17.5 and is cut to 17, and the label
    // height 21 becomes 26.25 and is cut to 26.
    const PaintPlan plan = paint_plan(built_in_board(c.scale), {1, 1});
    const auto& header = std::get<DrawText>(plan[1]);
    EXPECT_EQ(header.rect, c.header);
    EXPECT_EQ(header.font.size, c.heading);
    const auto& key = std::get<RoundRect>(plan[6]);
    EXPECT_EQ(key.rect, c.key);
    EXPECT_EQ(key.corner, c.corner);
    EXPECT_EQ(key.outline_width, 1);
    EXPECT_EQ(std::get<DrawText>(plan[7]).font.size, c.bangla);
    EXPECT_EQ(std::get<DrawText>(plan.back()).font.size, c.latin);
  }
}

TEST(Paint, LabelFonts) {
  const ui::Font latin{"Segoe UI", 500, 13}, bangla{"Nirmala UI", 400, 21};
  const std::pair<std::string, ui::Font> cases[] = {
      {"Backspace", latin}, {"ZWJ", latin}, {"", latin}, {"\u0995", bangla},
      {"\u25CC\u09BE", bangla}, {"a\u00E9", bangla},
  };
  for (const auto& [label, font] : cases) EXPECT_EQ(label_font(label, 1.0f), font) << label;
}

// Counts the key faces alone, so the results are key indices, comparable with OskState::pressed,
// and not positions in the plan.
std::vector<size_t> pressed_faces(const PaintPlan& plan) {
  std::vector<size_t> out;
  size_t key = 0;
  for (const PaintCommand& c : plan) {
    if (const auto* r = std::get_if<RoundRect>(&c)) {
      if (r->face == kKeyPressed) out.push_back(key);
      ++key;
    }
  }
  return out;
}

TEST(Paint, OnlyThePressedKeyIsDarker) {
  OskState state = built_in_board(1.0f);
  EXPECT_EQ(pressed_faces(paint_plan(state, {815, 401})), std::vector<size_t>{});
  state.pressed = 0;
  EXPECT_EQ(pressed_faces(paint_plan(state, {815, 401})), std::vector<size_t>{0});
  // An index past the 111 keys must match no key, and the plan must still be built.
  state.pressed = 500;
  EXPECT_EQ(pressed_faces(paint_plan(state, {815, 401})), std::vector<size_t>{});
}

TEST(Paint, TheEmptyStateIsTheBackgroundAlone) {
  const PaintPlan plan = paint_plan(OskState{}, {300, 200});
  ASSERT_EQ(plan.size(), 1u);
  EXPECT_EQ(std::get<FillRect>(plan[0]).rect, (ui::PixelRect{0, 0, 300, 200}));
}

}  // namespace
}  // namespace kiv::osk
