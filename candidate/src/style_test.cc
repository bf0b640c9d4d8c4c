/*
 * Checks the candidate window's layouts by building whole scenes on a fake canvas and looking
 * items up by key. Most tests go through StyleTest::build, which fixes the font size at 18, so
 * expected positions can be worked out by hand from the formulas in styles.cc. Others call the
 * name lookups, row_keys and paired_line directly. The last test swaps in a text engine that
 * fails, to follow the error path of build_style.
 */
#include "candidate/src/style.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "candidate/src/strip.h"
#include "candidate/src/styles.h"
#include "candidate/src/testing/fake_canvas.h"

namespace kiv::candidate {
namespace {

using testing::find_item;
using testing::item_of;
using testing::list;

class StyleTest : public ::testing::Test {
 protected:
  // Uses EXPECT rather than ASSERT because a fatal assertion returns without a value and cannot be
  // used in a function that returns a layout. A failed build therefore yields an empty layout, and
  // the calling test goes on to fail on its own checks.
  CandidateLayout build(StyleTag style, const core::Suggestions& view, bool dark = false,
                        std::string_view crown = "navy", const PanelContent* strip = nullptr) {
    StyleInputs in{style, dark, crown, &view, 18, strip, false};
    auto layout = build_style(fake_.canvas, in, art_);
    EXPECT_TRUE(layout.ok());
    return layout.ok() ? std::move(*layout) : CandidateLayout{};
  }
  testing::FakeCanvas fake_;
  ArtShelf art_{"/nonexistent"};
};

// Pins the whole guided geometry at F = 18. The mascot is 2.1 * 18 = 37.8 wide, the bubble starts
// 8 further at 45.8, and the row 20 inside that at 65.8. The bubble takes its minimum width of 7 *
// 18 = 126, which leaves 96 for the row and ends the content at 171.8.
TEST_F(StyleTest, GuidedOneSelectedCandidate) {
  const CandidateLayout layout = build(StyleTag::kGuided, list("ami", {"আমি"}));
  const auto& items = layout.scene.items;
  EXPECT_EQ(testing::keys_of(items), (std::vector<std::string>{"crown", "row:আমি", "roman", "bubble"}));
  EXPECT_RECT_NEAR(item_of(items, "crown").rect, 0, 6, 37.8, 37.8);
  const ui::SceneItem& row = item_of(items, "row:আমি");
  EXPECT_RECT_NEAR(row.rect, 65.8, 10, 96, 28.98);
  EXPECT_TRUE(row.selected);
  EXPECT_EQ(row.action, (ui::ClickAction{ui::ClickAction::kRow, 0, 0}));
  EXPECT_EQ(row.layer, 2);
  const ui::SceneItem& roman = item_of(items, "roman");
  EXPECT_NEAR(roman.rect.x, 75.8, 1e-3);
  // The row ends at 10 + 28.98, then come the row gap of 4 and another 2 before the roman text.
  EXPECT_NEAR(roman.rect.y, 44.98, 1e-3);
  const ui::SceneItem& bubble = item_of(items, "bubble");
  EXPECT_RECT_NEAR(bubble.rect, 45.8, 0, 126, 68.03);
  const auto& outline = std::get<ui::ShapeContent>(bubble.content).outline;
  EXPECT_EQ(outline.kind, ui::ShapeOutline::kCallout);
  EXPECT_NEAR(outline.c, 1.05 * 18 + 6, 1e-4);
  EXPECT_NEAR(layout.width, 171.8, 1e-3);
  EXPECT_NEAR(layout.height, 68.03, 1e-3);
  ASSERT_TRUE(layout.scene.highlight);
  EXPECT_EQ(layout.scene.highlight->key, "row:আমি");
}

TEST_F(StyleTest, EqualCandidatesGetKeysOfTheirOwn) {
  EXPECT_EQ(row_keys({"x", "x", "x"}), (std::vector<std::string>{"x", "x#", "x##"}));
  // The first candidate already owns "x#", so the third has to skip past it.
  EXPECT_EQ(row_keys({"x#", "x", "x"}), (std::vector<std::string>{"x#", "x", "x##"}));
  // Cards give each candidate two items, a background and a row, so both families of keys have to
  // stay distinct.
  const CandidateLayout layout = build(StyleTag::kCards, list("x", {"x", "x", "x"}));
  for (const char* key : {"row:x", "row:x#", "row:x##", "bg:x", "bg:x#", "bg:x##"}) {
    EXPECT_TRUE(find_item(layout.scene.items, key)) << key;
  }
}

// Five candidates need two chip rows: indexes 0 to 3, then 4 alone, back at the first column. The
// selected candidate appears both as the big text and as a chip, and a click on the big text or
// the bubble reports its index 1.
TEST_F(StyleTest, SpotlightChipsComeInRowsOfFour) {
  const CandidateLayout layout = build(StyleTag::kSpotlight, list("a", {"ক", "খ", "গ", "ঘ", "ঙ"}, 1));
  const auto& items = layout.scene.items;
  ASSERT_TRUE(find_item(items, "big:খ"));
  EXPECT_EQ(item_of(items, "big:খ").action, (ui::ClickAction{ui::ClickAction::kRow, 0, 1}));
  EXPECT_EQ(item_of(items, "bubble").action, (ui::ClickAction{ui::ClickAction::kRow, 0, 1}));
  const float first_row = item_of(items, "row:ক").rect.y;
  // Chips are centred vertically in their row, so equal y values also depend on the four chips
  // having equal heights.
  for (const char* key : {"row:খ", "row:গ", "row:ঘ"}) EXPECT_EQ(item_of(items, key).rect.y, first_row);
  EXPECT_GT(item_of(items, "row:ঙ").rect.y, first_row);
  EXPECT_EQ(item_of(items, "row:ঙ").rect.x, item_of(items, "row:ক").rect.x);
  EXPECT_EQ(item_of(items, "bg:ঙ").rect, item_of(items, "row:ঙ").rect);
  EXPECT_NEAR(layout.height, item_of(items, "row:ঙ").rect.bottom(), 1e-4);

  // A single candidate is shown big and gets no chips. Without a row item there is nothing to
  // highlight, even though index 0 is selected.
  const CandidateLayout one = build(StyleTag::kSpotlight, list("a", {"ক"}));
  EXPECT_TRUE(find_item(one.scene.items, "big:ক"));
  EXPECT_FALSE(find_item(one.scene.items, "row:ক"));
  EXPECT_FALSE(one.scene.highlight);
}

TEST_F(StyleTest, CrownColoursByExactName) {
  const std::pair<const char*, std::uint32_t> cases[] = {
      {"sky", 0x4FB8F0}, {"ink", 0x1A1A1A}, {"leaf", 0x2E9E5B}, {"grape", 0x7B4FD6},
      {"coral", 0xE5574B}, {"Sky", 0x004A9B}, {"navy", 0x004A9B}, {"", 0x004A9B}};
  for (const auto& [name, rgb] : cases) EXPECT_EQ(crown_color(name), ui::rgb_hex(rgb)) << name;
  // The lookup alone does not show that the colour arrives, so a full build checks its way through
  // palette slot 2 into the mascot.
  const CandidateLayout layout = build(StyleTag::kGuided, list("a", {"ক"}), false, "grape");
  EXPECT_EQ(std::get<ui::MascotContent>(item_of(layout.scene.items, "crown").content).color,
            ui::rgb_hex(0x7B4FD6));
}

// Matching is case-sensitive, and an unknown name falls back to guided instead of failing.
TEST_F(StyleTest, StyleNamesByExactBytes) {
  EXPECT_EQ(style_tag("whisper"), StyleTag::kWhisper);
  EXPECT_EQ(style_tag("spotlight"), StyleTag::kSpotlight);
  EXPECT_EQ(style_tag("perched"), StyleTag::kPerched);
  EXPECT_EQ(style_tag("cards"), StyleTag::kCards);
  EXPECT_EQ(style_tag("Cards"), StyleTag::kGuided);
  EXPECT_EQ(style_tag("classic"), StyleTag::kGuided);
}

TEST_F(StyleTest, SelectionBeyondTheListSelectsTheLastAndNoneSelectsNothing) {
  // Spotlight is left out of the loop and checked below, because it still shows the first
  // candidate big when nothing is selected. Index 7 in a list of two is clamped to 1, the second
  // row.
  for (StyleTag style : {StyleTag::kGuided, StyleTag::kWhisper, StyleTag::kPerched, StyleTag::kCards}) {
    const CandidateLayout beyond = build(style, list("a", {"ক", "খ"}, 7));
    ASSERT_TRUE(beyond.scene.highlight);
    EXPECT_EQ(beyond.scene.highlight->key, "row:খ");
    EXPECT_TRUE(item_of(beyond.scene.items, "row:খ").selected);

    const CandidateLayout none = build(style, list("a", {"ক", "খ"}, kNoSelection));
    EXPECT_FALSE(none.scene.highlight);
    for (const ui::SceneItem& item : none.scene.items) EXPECT_FALSE(item.selected) << item.key;
  }
  const CandidateLayout spotlight = build(StyleTag::kSpotlight, list("a", {"ক", "খ"}, kNoSelection));
  EXPECT_TRUE(find_item(spotlight.scene.items, "big:ক"));
  EXPECT_FALSE(spotlight.scene.highlight);
}

TEST_F(StyleTest, NotStandardStrikesTheWordNotTheNumber) {
  core::Suggestions view = list("porikkha", {"পরীক্ষা", "পরিক্ষা"});
  // not_standard holds candidate indexes, so 1 marks the second word. In its row, run 0 is the
  // number and run 1 the word.
  view.not_standard = {1};
  const CandidateLayout layout = build(StyleTag::kGuided, view);
  const auto& runs = std::get<ui::TextContent>(item_of(layout.scene.items, "row:পরিক্ষা").content).runs;
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_FALSE(runs[0].struck);
  EXPECT_TRUE(runs[1].struck);
  const auto& plain = std::get<ui::TextContent>(item_of(layout.scene.items, "row:পরীক্ষা").content).runs;
  EXPECT_FALSE(plain[1].struck);
}

// finish_rows drops the row highlight when the strip has the focus, and add_tray runs after it, so
// the highlight expected here is one set by the tray step.
TEST_F(StyleTest, FocusedStripTakesTheSelectionFromTheRows) {
  PanelContent strip;
  strip.strip_selection = 0;
  const CandidateLayout layout = build(StyleTag::kGuided, list("a", {"ক", "খ"}), false, "navy", &strip);
  EXPECT_FALSE(item_of(layout.scene.items, "row:ক").selected);
  ASSERT_TRUE(layout.scene.highlight);
  EXPECT_EQ(layout.scene.highlight->key, "x:t:0");
}

TEST_F(StyleTest, EmptyGuidedListIsCrownRomanAndBubble) {
  const CandidateLayout layout = build(StyleTag::kGuided, list("kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk", {}));
  EXPECT_EQ(testing::keys_of(layout.scene.items), (std::vector<std::string>{"crown", "roman", "bubble"}));
  const float roman = item_of(layout.scene.items, "roman").rect.w;
  // 2.1 * 18 + 8 is the bubble's left edge, so the difference is the bubble's width: the minimum
  // of 7 * F, or the roman text with 10 counted for its indent and 30 for the margins.
  EXPECT_NEAR(layout.width - (2.1f * 18 + 8), std::max(7 * 18.0f, roman + 40), 1e-3);
  EXPECT_FALSE(layout.scene.highlight);
}

// This style takes its panel and word colours from constants instead of the palette, so the dark
// flag must not change them.
TEST_F(StyleTest, PerchedPanelIsDarkInBothThemes) {
  for (bool dark : {false, true}) {
    const CandidateLayout layout = build(StyleTag::kPerched, list("a", {"ক"}), dark);
    const auto& shape = std::get<ui::ShapeContent>(item_of(layout.scene.items, "bubble").content);
    EXPECT_EQ(*shape.paint.fill, ui::rgb_hex(0x0A2140));
    EXPECT_EQ(*shape.paint.stroke, ui::rgb_hex(0x1D3A5C));
    EXPECT_TRUE(shape.outline.flag);  // the pointer on the top edge
    const auto& runs = std::get<ui::TextContent>(item_of(layout.scene.items, "row:ক").content).runs;
    EXPECT_EQ(runs[1].color_a, kWhite);
    EXPECT_EQ(runs[0].color_b, kWhiteNumber);
  }
}

// Words run left to right with a gap of 4 between their rectangles, which is why the second is
// placed from the first one's right edge.
TEST_F(StyleTest, WhisperHasNoRomanLineAndRunsAcross) {
  const CandidateLayout layout = build(StyleTag::kWhisper, list("ami", {"আমি", "আমায়"}));
  EXPECT_FALSE(find_item(layout.scene.items, "roman"));
  const ui::SceneItem& first = item_of(layout.scene.items, "row:আমি");
  const ui::SceneItem& second = item_of(layout.scene.items, "row:আমায়");
  EXPECT_NEAR(second.rect.x, first.rect.right() + 4, 1e-4);
  EXPECT_EQ(layout.scene.highlight->outline.kind, ui::ShapeOutline::kPill);
}

TEST(PairedLineTest, MaximaIgnoreNaN) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const ui::LaidOutText t1{nullptr, 10, 20, 15}, t2{nullptr, 8, 30, nan};
  // With t2's baseline missing, m is 15, so the first text sits at the inset of 2. The height is 2
  // * 2 + 15 + 5 = 24, since the NaN depth below the baseline is ignored as well.
  const TextBlock block = paired_line(t1, t2, 9, 2, {}, {}, {}, {});
  EXPECT_FLOAT_EQ(block.runs[0].y, 2);  // m is t1's baseline
  EXPECT_FALSE(std::isnan(block.height));
  EXPECT_FLOAT_EQ(block.width, 10 + 8 + 18 + 4);
  EXPECT_FLOAT_EQ(max_number(nan, 3), 3);
  EXPECT_FLOAT_EQ(max_number(3, nan), 3);
}

// A text engine that lays nothing out.
class FailingTextEngine final : public ui::TextEngine {
 public:
  // Refuses the single space too, so the fallback in Style::lay_out cannot rescue the build.
  std::optional<ui::LaidOutText> layout(std::string_view, const ui::Font&) override { return std::nullopt; }
};

// The builder still runs to its end on empty layouts; the error appears only when build_style
// checks the failed flag afterwards.
TEST(BuildStyleTest, TextThatCannotBeLaidOutFailsTheBuild) {
  // The engine and glyph source are declared before the canvas that uses them, so they are
  // destroyed after it.
  FailingTextEngine text;
  ui::testing::TableGlyphSource glyphs;
  ui::Canvas canvas(std::make_unique<ui::testing::RecordingRenderer>(), text, glyphs);
  ArtShelf art("/nonexistent");
  const core::Suggestions view = list("a", {"ক"});
  const StyleInputs in{StyleTag::kCards, false, "", &view, 18, nullptr, false};
  const auto layout = build_style(canvas, in, art);
  ASSERT_FALSE(layout.ok());
  EXPECT_EQ(layout.error().detail, "DirectWrite lays out text");
}

}  // namespace
}  // namespace kiv::candidate
