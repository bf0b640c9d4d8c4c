#include "candidate/src/extras_panel.h"

#include <gtest/gtest.h>

#include "candidate/src/clipboard_history_file.h"
#include "candidate/src/headless_window_system.h"
#include "candidate/src/testing/fake_canvas.h"
#include "core/src/base/file_io.h"

namespace kiv::candidate {
namespace {

using testing::find_item;
using testing::item_of;
using State = ClipboardSnapshot::State;

// Fake text: every scalar is 0.5 x size wide, lines 1.25 x size high, so the
// tab chips are 12 + 10 + 5 = 27 DIPs high with 16-DIP icons and G = 45.
constexpr float kG = 44;

std::vector<std::string> emoji(size_t n) {
  std::vector<std::string> out;
  for (size_t i = 0; i < n; ++i) out.push_back(std::string(1, char('a' + i % 26)) + std::to_string(i));
  return out;
}

class PanelLayoutTest : public ::testing::Test {
 protected:
  PanelLayout lay_out(std::uint8_t tab, size_t cell, float limit = kPanelGridLimit) {
    content_.tab = tab;
    content_.selected_cell = cell;
    auto layout = layout_extras_panel(fake_.canvas, {false, &content_, &recent_, &clipboard_, limit, nullptr},
                                      scroll_);
    EXPECT_TRUE(layout);
    return layout ? std::move(*layout) : PanelLayout{};
  }

  testing::FakeCanvas fake_;
  PanelContent content_;
  core::Recent recent_;
  ClipboardSnapshot clipboard_;
  PanelScroll scroll_;
};

TEST(PanelTabsTest, ColumnsAndWidths) {
  EXPECT_FLOAT_EQ(panel_column_width(panel_tab(0).columns), 50.625f);
  EXPECT_FLOAT_EQ(panel_column_width(panel_tab(1).columns), 106.25f);
  EXPECT_NEAR(panel_column_width(panel_tab(2).columns), 143.333f, 1e-3);
  EXPECT_NEAR(panel_column_width(panel_tab(3).columns), 143.333f, 1e-3);
  EXPECT_FLOAT_EQ(panel_column_width(panel_tab(4).columns), 440);
  EXPECT_EQ(panel_tab(255).name, "Emoji");
}

TEST(ClipboardCellTest, WhiteSpaceAndLength) {
  EXPECT_EQ(clipboard_cell_text("  two\n\t words \u00a0 here "), "two words here");
  const std::string sixty(60, 'x');
  EXPECT_EQ(clipboard_cell_text(sixty), sixty);
  EXPECT_EQ(clipboard_cell_text(sixty + "y"), std::string(58, 'x') + "\u2026");
  // Characters, not bytes.
  std::string bangla;
  for (int i = 0; i < 61; ++i) bangla += "আ";
  std::string cut;
  for (int i = 0; i < 58; ++i) cut += "আ";
  EXPECT_EQ(clipboard_cell_text(bangla), cut + "\u2026");
}

TEST_F(PanelLayoutTest, TabRowAndAFirstSectionOfTwentyEmoji) {
  content_.extras.emoji = emoji(20);
  content_.extras.word = "w";
  const PanelLayout layout = lay_out(0, 0);
  const auto& items = layout.scene.items;
  // "Emoji" is 30 wide: a chip of 30 + 16 + 21 with the label after the icon.
  EXPECT_RECT_NEAR(item_of(items, "t:tab:0").rect, 10, 10, 67, 26);
  EXPECT_RECT_NEAR(item_of(items, "t:icon:0").rect, 18, 15, 16, 16);
  EXPECT_RECT_NEAR(item_of(items, "t:hl").rect, 10, 10, 67, 26);
  EXPECT_TRUE(item_of(items, "t:tab:0").selected);
  EXPECT_EQ(item_of(items, "t:tab:3").action, (ui::ClickAction{ui::ClickAction::kExtrasTab, 3, 0}));
  EXPECT_RECT_NEAR(item_of(items, "t:tab:1").rect, 79, 10, 48 + 16 + 21, 26);
  // 20 emoji make 3 rows of 45: the second section starts 20 + 135 later.
  EXPECT_NEAR(item_of(items, "c:0:s0").rect.y, kG + 2 + 4, 1e-3);
  EXPECT_NEAR(item_of(items, "c:0:s1").rect.y, kG + 2 + 20 + 3 * 45 + 4, 1e-3);
  const ui::SceneItem& cell9 = item_of(items, "c:0:9");  // row 1, column 1
  EXPECT_RECT_NEAR(cell9.rect, 10 + 55.625f, kG + 2 + 20 + 45, 50.625f, 40);
  EXPECT_EQ(cell9.action, (ui::ClickAction{ui::ClickAction::kExtrasCell, 0, 9}));
  ASSERT_TRUE(cell9.clip);
  EXPECT_RECT_NEAR(*cell9.clip, 10, kG, 440, 240);
  const auto& run = std::get<ui::TextContent>(cell9.content).runs.at(0);
  EXPECT_EQ(run.emoji, "j9");
  EXPECT_EQ(run.size, 24);
  EXPECT_NEAR(run.x, (50.625f - 24) / 2, 1e-3);  // "j9" at 24 is 24 wide
  // Hint and background under a 240-DIP grid; the highlight on cell 0.
  EXPECT_NEAR(item_of(items, "t:hint").rect.y, kG + 240 + 8, 1e-3);
  const float height = kG + 240 + 8 + 10.5f * 1.25f + 10;
  EXPECT_RECT_NEAR(item_of(items, "t:bg").rect, 0, 0, 460, height);
  EXPECT_NEAR(layout.height, height, 1e-3);
  EXPECT_EQ(layout.width, 460);
  ASSERT_TRUE(layout.scene.highlight);
  EXPECT_EQ(layout.scene.highlight->key, "c:0:0");
}

TEST_F(PanelLayoutTest, ScrollRules) {
  content_.extras.emoji = emoji(20);
  (void)lay_out(0, 0);
  EXPECT_EQ(scroll_.offset, 0);
  // A cell far down scrolls its bottom into view with 4 DIPs to spare.
  (void)lay_out(0, 60);  // "Recent and popular" item 40: row 5 of section 1
  const float y = 157 + 20 + 5 * 45;
  EXPECT_NEAR(scroll_.offset, y + 40 + 4 - 240, 1e-3);
  // The same tab and cell keep the offset (a wheel turn moved it).
  scroll_.offset += 48;
  (void)lay_out(0, 60);
  EXPECT_NEAR(scroll_.offset, y + 40 + 4 - 240 + 48, 1e-3);
  // A cell in the first row of a section keeps the section's title in view.
  (void)lay_out(0, 22);
  EXPECT_NEAR(scroll_.offset, 157 + 20 - 22, 1e-3);
  // A jump goes first, whatever the cell: section 1's title at the top.
  scroll_.offset = 0;
  scroll_.jump_pending = true;
  scroll_.jump_section = 1;
  (void)lay_out(0, 0);
  EXPECT_FALSE(scroll_.jump_pending);
  EXPECT_NEAR(scroll_.offset, 155, 1e-3);
  // A jump past the sections keeps the offset; offsets are clamped.
  scroll_.jump_pending = true;
  scroll_.jump_section = 9;
  (void)lay_out(0, 0);
  EXPECT_NEAR(scroll_.offset, 155, 1e-3);
  scroll_.offset = 1e6;
  (void)lay_out(0, 0);
  EXPECT_NEAR(scroll_.offset, 157 + 20 + 8 * 45 + 4 - 240, 1e-3);
  // Another tab starts from the top.
  (void)lay_out(1, 0);
  EXPECT_EQ(scroll_.offset, 0);
  EXPECT_EQ(scroll_.last_tab, 1);
}

TEST_F(PanelLayoutTest, CellsOnlyNearTheGrid) {
  content_.extras.emoji = emoji(20);
  (void)lay_out(0, 0, 60);
  const PanelLayout far = lay_out(0, 83, 60);  // the last cell, at the bottom
  // In a 60-DIP grid only cells from 60 above the grid to 120 below are
  // built at the new offset; at the old offset 0 those near the top too:
  // the first rows stay while they glide out, the ones between are left out.
  const float offset = scroll_.offset;
  ASSERT_GT(offset, 180 + 40);
  size_t built = 0;
  for (const ui::SceneItem& item : far.scene.items) {
    if (!item.key.starts_with("c:0:") || item.key.find(':', 4) != std::string::npos || item.key[4] == 's') continue;
    ++built;
    const float top = item.rect.y;
    const bool near_new = top <= kG + 120 && top + 40 >= kG - 60;
    const bool near_old = top + offset <= kG + 120 && top + offset + 40 >= kG - 60;
    EXPECT_TRUE(near_new || near_old) << item.key;
  }
  EXPECT_LT(built, 84u);
  EXPECT_TRUE(find_item(far.scene.items, "c:0:83"));
  EXPECT_TRUE(find_item(far.scene.items, "c:0:0"));
  // Section titles are always built.
  EXPECT_TRUE(find_item(far.scene.items, "c:0:s0"));
}

TEST_F(PanelLayoutTest, KaomojiShrinkToFitButNotBelowTheLimit) {
  content_.extras.kaomoji = {std::string(20, 'k'), std::string(50, 'm')};
  content_.extras.word = "w";
  const PanelLayout layout = lay_out(3, 0);
  const auto size_of = [&](const std::string& key) {
    return std::get<ui::TextContent>(item_of(layout.scene.items, key).content).runs.at(0).height / 1.25f;
  };
  // 20 scalars at 14 are 140 wide, past 143.333 - 10.
  EXPECT_NEAR(size_of("c:3:0"), 14 * (143.333f - 10) / 140, 1e-3);
  EXPECT_NEAR(size_of("c:3:1"), 7.7f, 1e-4);
  const ui::SceneItem& bg = item_of(layout.scene.items, "c:3:b0");
  EXPECT_EQ(bg.layer, 1);
  EXPECT_RECT_NEAR(bg.rect, item_of(layout.scene.items, "c:3:0").rect.x, item_of(layout.scene.items, "c:3:0").rect.y,
                   143.333f, 34);
  // Chips: "For you" for the word's section, then the categories; they wrap
  // before x 450 and the grid starts 30 below the last line.
  EXPECT_EQ(std::get<ui::TextContent>(item_of(layout.scene.items, "t:m:0").content).runs.at(0).width, 7 * 5.5f);
  float last_y = 0;
  for (const ui::SceneItem& item : layout.scene.items) {
    if (!item.key.starts_with("t:mb:")) continue;
    EXPECT_LE(item.rect.right(), 450 + 1e-3) << item.key;
    last_y = std::max(last_y, item.rect.y);
  }
  EXPECT_GT(last_y, kG);
  EXPECT_NEAR(item_of(layout.scene.items, "c:3:s0").rect.y, last_y + 30 + 2 + 4, 1e-3);
  EXPECT_EQ(item_of(layout.scene.items, "t:m:2").action.tag, ui::ClickAction::kJumpToSection);
}

TEST_F(PanelLayoutTest, ClipboardTabMessagesAndTexts) {
  const auto lines = [&] {
    std::vector<std::string> keys;
    const PanelLayout layout = lay_out(4, 0);
    for (const ui::SceneItem& item : layout.scene.items) {
      if (item.key.starts_with("c:4:msg")) keys.push_back(item.key);
    }
    EXPECT_NEAR(item_of(layout.scene.items, "t:hint").rect.y, kG + 60 + 8, 1e-3);  // a 60-DIP grid
    EXPECT_FALSE(layout.scene.highlight);
    return keys.size();
  };
  clipboard_ = {State::kLoading, {}};
  EXPECT_EQ(lines(), 1u);
  clipboard_ = {State::kUnavailable, {}};
  EXPECT_EQ(lines(), 2u);
  clipboard_ = {State::kList, {}};
  EXPECT_EQ(lines(), 2u);

  clipboard_ = {State::kList, {"a\n b", std::string(61, 'z')}};
  const PanelLayout layout = lay_out(4, 5);
  const ui::SceneItem& second = item_of(layout.scene.items, "c:4:1");
  EXPECT_RECT_NEAR(second.rect, 10, kG + 2 + 20 + 45, 440, 40);
  const auto& run = std::get<ui::TextContent>(second.content).runs.at(0);
  EXPECT_EQ(run.x, 10);
  EXPECT_EQ(run.width, 59 * 7);  // 58 characters and the ellipsis at 14
  // A cell past the list is highlighted as the last.
  EXPECT_EQ(layout.scene.highlight->key, "c:4:1");
}

TEST_F(PanelLayoutTest, StickerCellsShowTheirFilesInTheArtFolderAsUtf8) {
  content_.extras.stickers = {"love"};
  content_.tab = 1;
  const std::filesystem::path install = core::path_from_utf8("/opt/কিভ");
  const auto layout = layout_extras_panel(
      fake_.canvas, {false, &content_, &recent_, &clipboard_, kPanelGridLimit, &install}, scroll_);
  ASSERT_TRUE(layout);
  const ui::SceneItem& cell = item_of(layout->scene.items, "c:1:0");
  // The platform's separators, the folder's letters as they are.
  EXPECT_EQ(std::get<ui::ImageContent>(cell.content).path,
            core::path_to_utf8(install / "art" / "sticker-love.png"));
  EXPECT_NE(std::get<ui::ImageContent>(cell.content).path.find("/opt/কিভ"), std::string::npos);
}

// Opening the panel starts a read of the clipboard history whose end is
// posted to the panel: never to a window system that went with its thread.
TEST(ExtrasPanelTest, AClipboardReadThatEndsAfterTheWindowsPostsNothing) {
  core::testing::FakeMonotonicClock clock, stopwatch;
  HeadlessWindowSystem ws(clock);
  ui::FakeTextEngine text;
  ui::testing::TableGlyphSource glyphs;
  std::vector<std::function<void()>> readers;
  auto history = std::make_shared<ClipboardHistory>(
      [] { return file_clipboard_history("/nonexistent"); },
      [&](std::function<void()> body) {
        readers.push_back(std::move(body));
        return true;
      });
  auto popups = std::make_unique<PopupWindows>(
      PopupConfig{ws, text, glyphs, [] { return std::make_unique<ui::testing::RecordingRenderer>(); }, clock, stopwatch,
                  "/nonexistent", [] { return false; }, extras_panel_layouter(history, "/nonexistent"), {}});
  PanelContent content;
  const core::Recent recent;
  const auto open = [&](double t) {
    popups->show_candidates(testing::list("ami", {"আমি"}), &content, {100, 200, 102, 220}, 18, "light", "guided",
                            "", nullptr);
    clock.set_seconds(t + 1);
    show_extras_panel(*popups, content, recent, false, nullptr, history);
  };
  open(0);
  ASSERT_EQ(readers.size(), 1u);
  readers[0]();
  EXPECT_EQ(ws.deliver_posts(), 1);
  popups->hide_all_now();
  open(10);
  ASSERT_EQ(readers.size(), 2u);
  popups.reset();
  readers[1]();
  EXPECT_EQ(ws.deliver_posts(), 0);
}

TEST_F(PanelLayoutTest, ASmallLimitScrollsWithinA60DipGrid) {
  const PanelLayout layout = lay_out(1, 15, 60);
  EXPECT_NEAR(item_of(layout.scene.items, "t:hint").rect.y, kG + 60 + 8, 1e-3);
  EXPECT_GT(scroll_.offset, 0);
  EXPECT_EQ(scroll_.grid_limit, 60);
}

TEST_F(PanelLayoutTest, TheLeastGridShowsTheSelectedRowWhole) {
  // Stickers (92 DIP cells) and GIFs (82), at the first cell and further down.
  for (const std::uint8_t tab : {std::uint8_t(1), std::uint8_t(2)}) {
    for (const size_t cell : {size_t(0), size_t(4)}) {
      SCOPED_TRACE(std::to_string(tab) + " " + std::to_string(cell));
      scroll_ = PanelScroll{};
      const float least = lay_out(tab, cell).least_grid;
      EXPECT_FLOAT_EQ(least, 2 + 20 + panel_tab(tab).cell_height + 4);
      scroll_ = PanelScroll{};
      const PanelLayout layout = lay_out(tab, cell, least);
      EXPECT_FLOAT_EQ(layout.grid_height, least);
      const ui::RectF r = item_of(layout.scene.items, "c:" + std::to_string(tab) + ":" + std::to_string(cell)).rect;
      EXPECT_GE(r.y, kG);
      EXPECT_LE(r.y + r.h, kG + least);
    }
  }
}

TEST_F(PanelLayoutTest, ClosedIsLaidOutAsTheEmojiTab) {
  const PanelLayout layout = lay_out(kPanelClosed, 7);
  EXPECT_TRUE(item_of(layout.scene.items, "t:tab:0").selected);
  EXPECT_EQ(layout.scene.highlight->key, "c:0:0");
}

}  // namespace
}  // namespace kiv::candidate
