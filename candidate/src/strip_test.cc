/*
 * Checks the extras tray through whole layouts built on a fake canvas, and the picture widths
 * through small files written to a scratch folder. The tests look items up by key and compare
 * rectangles, actions and layers, so a renamed key fails here even if the picture stays the same.
 * Expected positions are mostly worked out from other items in the same layout, with a font size
 * of 18 throughout.
 */
#include "candidate/src/strip.h"

#include <gtest/gtest.h>

#include <string>

#include "candidate/src/styles.h"
#include "candidate/src/testing/fake_canvas.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::candidate {
namespace {

using testing::find_item;
using testing::item_of;
using testing::list;

// Eight signature bytes and eight of chunk length and name put the width at byte 16 and the height
// at byte 20, where picture_size reads them.
std::string png_header(std::uint32_t w, std::uint32_t h) {
  std::string bytes = "\x89PNG\r\n\x1a\n";
  // The explicit length keeps the zero bytes; without it the string would end at the first one.
  bytes += std::string("\0\0\0\x0dIHDR", 8);
  for (std::uint32_t v : {w, h}) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(char((v >> shift) & 0xFF));
  }
  return bytes + std::string("\x08\x06\0\0\0", 5);
}

// Padded to 24 bytes, as much as the shelf reads from a file.
std::string gif_header(std::uint16_t w, std::uint16_t h) {
  std::string bytes = "GIF89a";
  bytes.push_back(char(w & 0xFF));
  bytes.push_back(char(w >> 8));
  bytes.push_back(char(h & 0xFF));
  bytes.push_back(char(h >> 8));
  return bytes + std::string(14, '\0');
}

// Each test gets a new ArtShelf on its own folder, so the width cache is empty and header_reads
// starts at 0.
class StripTest : public core::testing::ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    art_ = std::make_unique<ArtShelf>(dir_);
  }
  void write_art(const std::string& name, const std::string& bytes) {
    core::testing::write(dir_ / "art" / name, bytes);
  }
  // A failed build is reported by EXPECT_TRUE and then gives an empty layout, so the error result
  // is never dereferenced.
  CandidateLayout build(StyleTag style, const core::Suggestions& view, const PanelContent& strip,
                        bool above = false) {
    const StyleInputs in{style, false, "", &view, 18, &strip, above};
    auto layout = build_style(fake_.canvas, in, *art_);
    EXPECT_TRUE(layout.ok());
    return layout.ok() ? std::move(*layout) : CandidateLayout{};
  }
  testing::FakeCanvas fake_;
  std::unique_ptr<ArtShelf> art_;
};

// Leaves the selection and the open tab at their defaults; tests that need them set them
// afterwards.
PanelContent extras(std::vector<std::string> emoji, std::vector<std::string> stickers = {},
                    std::vector<std::string> gifs = {}) {
  PanelContent p;
  p.extras.emoji = std::move(emoji);
  p.extras.stickers = std::move(stickers);
  p.extras.gifs = std::move(gifs);
  return p;
}

TEST_F(StripTest, EmojiAreNumberedAfterTheCandidates) {
  const CandidateLayout layout = build(StyleTag::kGuided, list("a", {"ক", "খ", "গ"}), extras({"😀", "🎉"}));
  const auto& items = layout.scene.items;
  const ui::SceneItem& first = item_of(items, "x:e:😀");
  const ui::SceneItem& second = item_of(items, "x:e:🎉");
  // The badge is the first run of an emoji's text, as strip_cells passes the number to paired_line
  // before the emoji.
  const auto number = [&](const ui::SceneItem& item) {
    return std::get<ui::TextContent>(item.content).runs[0].layout;
  };
  // Three candidates take 1 to 3, so the first emoji shows 4. The comparison relies on the fake
  // canvas giving the same layout for the same text and font.
  EXPECT_EQ(number(first), fake_.canvas.layout_text("4", number_font(18))->layout);
  EXPECT_EQ(number(second), fake_.canvas.layout_text("5", number_font(18))->layout);
  EXPECT_EQ(first.action, (ui::ClickAction{ui::ClickAction::kExtrasItem, 0, 0}));
  EXPECT_EQ(second.action, (ui::ClickAction{ui::ClickAction::kExtrasItem, 0, 1}));
  for (std::uint64_t j = 0; j < 5; ++j) {
    const ui::SceneItem& tab = item_of(items, "x:t:" + std::to_string(j));
    // Two emoji and no pictures, so the tabs' indices start at 2.
    EXPECT_EQ(tab.action, (ui::ClickAction{ui::ClickAction::kExtrasItem, 0, 2 + j}));
    EXPECT_EQ(tab.rect.w, 30);
  }
  EXPECT_TRUE(find_item(items, "x:div"));
  EXPECT_FALSE(find_item(items, "x:peek"));
  // Below the caret the tray sits 6 DIPs under the bubble.
  const ui::SceneItem& bubble = item_of(items, "bubble");
  const ui::SceneItem& tray = item_of(items, "x:strip");
  EXPECT_NEAR(tray.rect.y, bubble.rect.bottom() + 6, 1e-3);
  // The anchor is 2.1 x 18 + 38 = 75.8, and the tray starts 22 left of it at 53.8.
  EXPECT_NEAR(tray.rect.x, 2.1f * 18 + 38 - 22, 1e-3);
  // The height ends at the tray's bottom edge, with no spare gap below.
  EXPECT_NEAR(layout.height, tray.rect.bottom(), 1e-3);
  EXPECT_EQ(tray.entrance->slide, 6);
}

TEST_F(StripTest, WithoutExtrasOnlyTheTabsWithNoDivider) {
  const CandidateLayout layout = build(StyleTag::kCards, list("a", {"ক"}), extras({}));
  EXPECT_FALSE(find_item(layout.scene.items, "x:div"));
  const ui::SceneItem& tray = item_of(layout.scene.items, "x:strip");
  const ui::SceneItem& first_tab = item_of(layout.scene.items, "x:t:0");
  EXPECT_NEAR(first_tab.rect.x, tray.rect.x + 6, 1e-4);
  // Five buttons, four gaps of 1 and 6 of padding at each end: 166.
  EXPECT_NEAR(tray.rect.w, 5 * 30 + 4 + 12, 1e-4);
  EXPECT_NEAR(tray.rect.h, 30 + 8, 1e-4);
}

TEST_F(StripTest, PictureCellWidthFromTheFileHeader) {
  write_art("sticker-love.png", png_header(100, 50));
  write_art("gif-hearts.gif", gif_header(60, 30));
  write_art("sticker-flat.png", png_header(100, 0));
  // Twenty bytes keep the PNG signature and the width but lose the height, so the length test has
  // to refuse it.
  write_art("sticker-short.png", png_header(100, 50).substr(0, 20));
  write_art("sticker-text.png", "not a picture at all, really");
  const std::pair<const char*, float> cases[] = {
      {"sticker-love.png", 106}, {"gif-hearts.gif", 106}, {"sticker-flat.png", 76},
      {"sticker-short.png", 76}, {"sticker-text.png", 76}, {"sticker-missing.png", 76}};
  // Both good pictures are twice as wide as high: 50 x 2 + 6 = 106. The rest show the fallback for
  // a zero side, a short header, foreign content and a missing file.
  for (const auto& [file, width] : cases) EXPECT_FLOAT_EQ(art_->cell_width(file), width) << file;
  // Six files, six reads: the four that fell back count as well.
  EXPECT_EQ(art_->header_reads(), 6u);
  // A fresh read of this square picture would give 56, so 106 proves that the stored width was
  // used.
  write_art("sticker-love.png", png_header(50, 50));  // the art folder does not change: cached
  EXPECT_FLOAT_EQ(art_->cell_width("sticker-love.png"), 106);
  EXPECT_EQ(art_->header_reads(), 6u);

  const CandidateLayout layout = build(StyleTag::kGuided, list("a", {"ক"}), extras({"😀"}, {"love"}, {"hearts"}));
  const ui::SceneItem& sticker = item_of(layout.scene.items, "x:p:sticker-love.png");
  const ui::SceneItem& gif = item_of(layout.scene.items, "x:p:gif-hearts.gif");
  EXPECT_FLOAT_EQ(sticker.rect.w, 106);
  EXPECT_FLOAT_EQ(sticker.rect.h, 56);
  // Index 0 is the emoji, so the sticker is 1, the GIF 2 and the first tab 3.
  EXPECT_EQ(sticker.action, (ui::ClickAction{ui::ClickAction::kExtrasItem, 0, 1}));
  EXPECT_EQ(gif.action, (ui::ClickAction{ui::ClickAction::kExtrasItem, 0, 2}));
  EXPECT_NEAR(gif.rect.x, sticker.rect.right() + 5, 1e-4);
  EXPECT_EQ(std::get<ui::ImageContent>(sticker.content).path, art_->path("sticker-love.png"));
  EXPECT_EQ(item_of(layout.scene.items, "x:t:0").action.index, 3u);
}

TEST_F(StripTest, AboveTheCaretTheTrayComesFirst) {
  const core::Suggestions view = list("a", {"ক", "খ"});
  const PanelContent strip = extras({"😀"}, {"love"});
  const CandidateLayout below = build(StyleTag::kGuided, view, strip, false);
  const CandidateLayout above = build(StyleTag::kGuided, view, strip, true);
  const auto& items = above.scene.items;
  const ui::SceneItem& peek = item_of(items, "x:peek");
  const ui::SceneItem& tray = item_of(items, "x:strip");
  EXPECT_EQ(peek.rect.y, 0);
  EXPECT_NEAR(tray.rect.y, peek.rect.bottom() + 6, 1e-4);
  // Taken from the tray as placed, so the shift computed in add_tray is checked against where the
  // rows really ended.
  const float T = tray.rect.bottom() + 6;
  EXPECT_NEAR(item_of(items, "bubble").rect.y, T, 1e-4);
  EXPECT_NEAR(item_of(items, "row:ক").rect.y, item_of(below.scene.items, "row:ক").rect.y + T, 1e-4);
  // The tray takes the same height on either side; only the order and the slide direction change.
  EXPECT_FLOAT_EQ(above.height, below.height);
  EXPECT_EQ(tray.entrance->slide, -6);
}

TEST_F(StripTest, WhisperKeepsTheStripInItsBubble) {
  const CandidateLayout layout = build(StyleTag::kWhisper, list("a", {"ক"}), extras({"😀"}, {"love"}));
  const auto& items = layout.scene.items;
  EXPECT_FALSE(find_item(items, "x:strip"));
  ASSERT_TRUE(find_item(items, "x:peek"));
  ASSERT_TRUE(find_item(items, "x:div0"));
  const ui::SceneItem& bubble = item_of(items, "bubble");
  const ui::SceneItem& emoji = item_of(items, "x:e:😀");
  const ui::SceneItem& last_tab = item_of(items, "x:t:4");
  // The strip follows the candidates inside the bubble here, so only the picture row is left for
  // the tray below it.
  EXPECT_GT(emoji.rect.x, item_of(items, "row:ক").rect.right());
  EXPECT_LE(last_tab.rect.right(), bubble.rect.right());
  EXPECT_GE(emoji.rect.y, bubble.rect.y);
  // Items in the bubble have no entrance of their own, unlike those placed by add_tray.
  EXPECT_FALSE(emoji.entrance);
  // Drawn over the bubble, which comes later on layer 0.
  EXPECT_GT(item_of(items, "x:div0").layer, bubble.layer);
  EXPECT_GT(item_of(items, "x:div").layer, bubble.layer);
  EXPECT_GT(item_of(items, "x:peek").rect.y, bubble.rect.bottom());
}

TEST_F(StripTest, OpenTabMarkSitsBehindItsButton) {
  PanelContent strip = extras({"😀"});
  strip.tab = 2;
  const CandidateLayout layout = build(StyleTag::kGuided, list("a", {"ক"}), strip);
  const ui::SceneItem& mark = item_of(layout.scene.items, "x:trayon:2");
  EXPECT_EQ(mark.rect, item_of(layout.scene.items, "x:t:2").rect);
  // Layer 1 lies between the row's background on 0 and the button on 2.
  EXPECT_EQ(mark.layer, 1);
  EXPECT_FALSE(mark.entrance);
  strip.tab = kPanelClosed;
  EXPECT_FALSE(find_item(build(StyleTag::kGuided, list("a", {"ক"}), strip).scene.items, "x:trayon:255"));
}

TEST_F(StripTest, FocusedStripItemCarriesTheHighlight) {
  PanelContent strip = extras({"😀", "🎉"}, {"love"});
  // Two emoji, one sticker and five tabs take indices 0 to 7. Index 8 is one past the end and must
  // give no highlight.
  const std::pair<size_t, const char*> cases[] = {
      {1, "x:e:🎉"}, {2, "x:p:sticker-love.png"}, {3, "x:t:0"}, {7, "x:t:4"}, {8, nullptr}};
  for (const auto& [k, key] : cases) {
    strip.strip_selection = k;
    const CandidateLayout layout = build(StyleTag::kGuided, list("a", {"ক"}), strip);
    if (!key) {
      EXPECT_FALSE(layout.scene.highlight) << k;
      continue;
    }
    ASSERT_TRUE(layout.scene.highlight) << k;
    EXPECT_EQ(layout.scene.highlight->key, key);
    EXPECT_TRUE(item_of(layout.scene.items, key).selected) << key;
    // With the focus on the strip, the candidate row must not be marked as selected too.
    EXPECT_FALSE(item_of(layout.scene.items, "row:ক").selected);
  }
}

}  // namespace
}  // namespace kiv::candidate
