#include "osk/src/layout.h"
#include "osk/src/testing/built_in_board.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kiv::osk {
namespace {

using testing::built_in_board;

TEST(Board, RowTextsKeepTheirJoiners) {
  // Pieces are joined by single spaces, so a row's text is its keys' texts
  // and the spaces between them. The digits' sign row holds U+200D U+200C.
  std::vector<size_t> lengths;
  for (const OskSection& section : core::onscreen_pages()) {
    if (section.id == "keys") continue;
    for (const auto& row : section.rows) {
      size_t bytes = row.size() - 1;
      for (const OskKey& key : row) bytes += key.text.size();
      lengths.push_back(bytes);
    }
  }
  EXPECT_EQ(lengths, (std::vector<size_t>{31, 31, 37, 34, 31, 39, 43, 69, 53, 39, 23, 35, 31}));
}

TEST(Layout, BuiltInBoard) {
  const OskState state = built_in_board();
  ASSERT_EQ(state.keys.size(), 111u);
  EXPECT_EQ(state.client_width, 815);
  EXPECT_EQ(state.client_height, 401);

  std::vector<std::string> headers;
  for (const OskHeader& h : state.headers) headers.push_back(h.text + " " + std::to_string(h.x) + "," + std::to_string(h.y));
  EXPECT_EQ(headers, (std::vector<std::string>{"CONSONANTS 14,14", "CONJUNCTS 14,244",
                                               "VOWELS AND VOWEL SIGNS 355,14",
                                               "DIGITS AND SIGNS 355,121", "LESS USED 355,228"}));

  // The first and last key of each section, then the key line.
  struct Case {
    size_t index;
    std::string label;
    ui::PixelRect rect;
  } cases[] = {
      {0, "\u0995", {14, 32, 50, 68}},
      {39, "\u25CC\u09CD", {301, 196, 337, 232}},
      {40, "\u0995\u09CD\u09B7", {14, 262, 50, 298}},
      {52, "\u25CC\u09CD\u09B0", {219, 303, 255, 339}},
      {53, "\u25CC\u09BE", {355, 32, 391, 68}},
      {73, "\u0994", {765, 73, 801, 109}},
      {74, "\u09E6", {355, 139, 391, 175}},
      {88, "ZWJ", {519, 180, 555, 216}},
      {89, "ZWNJ", {560, 180, 596, 216}},
      {90, "\u098C", {355, 246, 391, 282}},
      {106, "\u09FA", {642, 287, 678, 323}},
      {107, "Tab", {14, 351, 68, 387}},
      {108, "Space", {73, 351, 273, 387}},
      {109, "Backspace", {278, 351, 355, 387}},
      {110, "Enter", {360, 351, 414, 387}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(state.keys[c.index].key.label, c.label) << c.index;
    EXPECT_EQ(state.keys[c.index].rect(), c.rect) << c.index;
  }
  EXPECT_EQ(state.keys[89].key.text, "\u200C");
  EXPECT_EQ(state.keys[88].key.text, "\u200D");
}

TEST(Layout, KeyPixelWidths) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const int32_t max = std::numeric_limits<int32_t>::max();
  const std::pair<float, int32_t> cases[] = {
      {1.0f, 36}, {1.5f, 54}, {2.0f, 77}, {5.0f, 200}, {0.0f, 0}, {0.5f, 18},
      {-1.0f, -36}, {nan, 0}, {1e30f, max}, {-1e30f, std::numeric_limits<int32_t>::min()},
  };
  for (const auto& [width, pixels] : cases) EXPECT_EQ(key_pixel_width(width), pixels) << width;
}

OskSection section(std::string id, std::vector<std::vector<std::string>> rows) {
  OskSection s{std::move(id), "Title \u00DF", {}};
  for (const auto& row : rows) {
    s.rows.emplace_back();
    for (const std::string& text : row) s.rows.back().push_back({text, text, std::nullopt, 1.0f});
  }
  return s;
}

TEST(Layout, SectionEdgeCases) {
  const std::vector<OskSection> sections = {
      section("a", {{"1", "2"}, {}, {"3"}}),
      section("a", {{"other"}}),
      section("none", {}),
  };
  OskState state;
  // An empty row adds no key and keeps the right edge, but still moves the
  // next row down; the first of two sections with one id is the one laid out.
  EXPECT_EQ(layout_section(sections, state, "a", 10, 20), std::make_pair(87, 156));
  ASSERT_EQ(state.keys.size(), 3u);
  EXPECT_EQ(state.keys[2].rect(), (ui::PixelRect{10, 120, 46, 156}));
  EXPECT_EQ(state.headers.back().text, "TITLE SS");  // full case mapping
  // A section without rows ends 13 below its origin.
  EXPECT_EQ(layout_section(sections, state, "none", 10, 20), std::make_pair(10, 33));
  // An unknown id adds nothing.
  EXPECT_EQ(layout_section(sections, state, "missing", 7, 9), std::make_pair(7, 9));
  EXPECT_EQ(state.keys.size(), 3u);
  EXPECT_EQ(state.headers.size(), 2u);
}

TEST(Layout, KeyLineRunsOnAcrossRowsAndCanSetTheWidth) {
  std::vector<OskSection> sections = {section("consonants", {{"a"}}), section("keys", {{"t", "u"}, {"v"}})};
  sections[1].rows[1][0].width = 20.0f;  // 815 pixels, beyond every column
  OskState state;
  layout_board(sections, state);
  ASSERT_EQ(state.keys.size(), 4u);
  EXPECT_EQ(state.headers.size(), 1u);  // the key line has no header
  // The missing conjuncts report their origin, 80, as their bottom; the
  // line starts 12 below that, whatever its rows.
  EXPECT_EQ(state.keys[1].rect(), (ui::PixelRect{14, 92, 50, 128}));
  EXPECT_EQ(state.keys[2].rect(), (ui::PixelRect{55, 92, 91, 128}));
  EXPECT_EQ(state.keys[3].rect(), (ui::PixelRect{96, 92, 96 + 815, 128}));
  // The width counts from the line's cursor, 5 past its last key.
  EXPECT_EQ(state.client_width, 96 + 815 + 5 + 14);
  EXPECT_EQ(state.client_height, 128 + 14);
}

TEST(Layout, WithoutAKeysSectionTheBoardEndsHigher) {
  OskState state;
  layout_board({section("consonants", {{"a"}})}, state);
  EXPECT_EQ(state.client_height, 80 + 26);
  // Second column at 50 + 18 with nothing in it; the cursor stays at 14.
  EXPECT_EQ(state.client_width, 68 + 14);
}

TEST(Layout, HugeWidthsSaturate) {
  std::vector<OskSection> sections = {section("keys", {{"a", "b"}})};
  sections[0].rows[0][0].width = 1e30f;
  OskState state;
  layout_board(sections, state);
  const int32_t max = std::numeric_limits<int32_t>::max();
  EXPECT_EQ(state.keys[0].right, max);
  EXPECT_EQ(state.keys[1].left, max);
  EXPECT_EQ(state.client_width, max);
}

}  // namespace
}  // namespace kiv::osk
