/*
 * Lays out the extras panel as a scene of keyed items and shows it by the candidate window.
 * show_extras_panel takes the anchor from the visible candidates, fills the panel's record, starts
 * a clipboard read when the panel is newly shown and asks for a refresh. The layouter made by
 * extras_panel_layouter takes a clipboard snapshot and calls layout_extras_panel, which works from
 * the tab row down to the key hint. PanelScroll carries the offset, tab and cell from one layout
 * to the next. Layers order the scene: background 0, shapes 1, text and images 2.
 */
#include "candidate/src/extras_panel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "candidate/src/placement.h"
#include "candidate/src/strip.h"
#include "candidate/src/style.h"
#include "core/src/base/file_io.h"
#include "core/src/base/utf.h"
#include "core/src/extras/extras.h"
#include "ui/src/image.h"

namespace kiv::candidate {

namespace {

using ui::ClickAction;
using ui::SceneItem;
using ui::ShapeOutline;

// Name, icon width, columns and cell height. The position is the tab's number, which also goes to
// extras_catalogue and is compared with core::kKaomojiTab and core::kClipboardTab, so the order
// has to agree with core's.
constexpr std::array<PanelTab, 5> kTabs = {{
    {"Emoji", 16, 8, 40},
    {"Stickers", 16, 4, 92},
    {"GIFs", 24, 3, 82},
    {"Kaomoji", 16, 3, 34},
    {"Clipboard", 16, 1, 40},
}};

constexpr float kSectionTitle = 20;
constexpr float kGap = 5;
constexpr float kLeft = 10;
constexpr float kGridWidth = 440;

ui::Font latin(std::int32_t weight, float size) { return {ui::kLatinFamily, weight, size}; }

ShapeOutline rounded(float radius) { return {ShapeOutline::kRounded, false, radius, 0, 0}; }
ShapeOutline pill() { return {ShapeOutline::kPill, false, 0, 0, 0}; }

SceneItem text_item(std::string key, const ui::LaidOutText& t, ui::RectF rect, ui::Color a, ui::Color b,
                    float x, float y) {
  SceneItem item;
  item.key = std::move(key);
  item.content = ui::TextContent{{ui::text_run(t, a, b, x, y)}};
  item.rect = rect;
  item.layer = 2;
  return item;
}

std::string upper_ascii(std::string text) {
  for (char& c : text) c = core::ascii_upper(c);
  return text;
}

// The clipboard texts the catalogue gets, and the messages of an empty tab.
std::vector<std::string> empty_tab_lines(std::uint8_t tab, const ClipboardSnapshot& clipboard) {
  if (tab != core::kClipboardTab) return {std::string(kNothingHere)};
  switch (clipboard.state) {
    case ClipboardSnapshot::State::kLoading:
      return {std::string(kLookingAtClipboard)};
    case ClipboardSnapshot::State::kUnavailable:
      return {std::string(kClipboardOff1), std::string(kClipboardOff2)};
    case ClipboardSnapshot::State::kList:
      break;
  }
  return {std::string(kClipboardEmpty1), std::string(kClipboardEmpty2)};
}

}  // namespace

// A number past the table gets the first tab, so the index stays in range.
const PanelTab& panel_tab(std::uint8_t tab) { return kTabs[tab < kTabs.size() ? tab : 0]; }

float panel_column_width(size_t columns) {
  // At least one column, so the division is never by zero. Eight columns have seven gaps: (440 -
  // 35) / 8 = 50.625; one column takes the full 440.
  const auto c = float(std::max<size_t>(columns, 1));
  return (kGridWidth - kGap * (c - 1)) / c;
}

// Folds each run of white space, line breaks included, into one space and drops it at both ends: "
// a\n\n b " becomes "a b".
std::string clipboard_cell_text(std::string_view text) {
  std::u32string out;
  bool space = false;
  size_t pos = 0;
  while (pos < text.size()) {
    const char32_t c = core::decode_utf8(text, pos);
    if (core::is_unicode_whitespace(c)) {
      // The space is only noted here and written before the next visible character, so a trailing
      // one never comes out; before the first character none is noted.
      space = !out.empty();
      continue;
    }
    if (space) out.push_back(U' ');
    space = false;
    out.push_back(c);
  }
  // Length is counted in code points after the folding, so the cut cannot split a UTF-8 sequence.
  // A text that is too long keeps kClipboardShown - 2 of them, followed by the ellipsis.
  if (out.size() > kClipboardShown) {
    out.resize(kClipboardShown - 2);
    out.push_back(U'\u2026');
  }
  return core::utf32_to_utf8(out);
}

std::optional<PanelLayout> layout_extras_panel(ui::Canvas& canvas, const PanelLayoutInputs& in,
                                               PanelScroll& scroll) {
  const PanelContent& content = *in.content;
  const ClipboardSnapshot no_history;
  const ClipboardSnapshot& clipboard = in.clipboard ? *in.clipboard : no_history;
  // Content whose tab is past the table is laid out as the first tab with cell 0 selected.
  const bool closed = content.tab >= kTabs.size();
  const std::uint8_t t = closed ? 0 : content.tab;
  const size_t cell = closed ? 0 : content.selected_cell;
  Style s{canvas, ui::palette_for_theme(in.dark), 18, {}, false};
  std::vector<SceneItem>& items = s.items;

  // 1. The tab row.
  float x = kLeft, tallest = 0;
  for (std::uint8_t n = 0; n < kTabs.size(); ++n) {
    const PanelTab& tab = kTabs[n];
    const ui::LaidOutText label = s.lay_out(tab.name, latin(600, 12));
    const float ch = std::max(label.height, 16.0f) + 10;
    // From left to right: 8, the icon, 5, the label, 8. That makes 21 besides the icon and the
    // label, and puts the label at icon width + 13.
    const float cw = label.width + tab.icon_width + 21;
    SceneItem label_item = text_item("t:tab:" + std::to_string(n), label, {x, 10, cw, ch}, s.color(5),
                                     s.color(10), tab.icon_width + 13, (ch - label.height) / 2);
    label_item.selected = n == t;
    label_item.action = {ClickAction::kExtrasTab, n, 0};
    items.push_back(std::move(label_item));
    SceneItem icon;
    icon.key = "t:icon:" + std::to_string(n);
    icon.content = tab_icon(s, n, s.color(7), s.color(10));
    icon.rect = {x + 8, 10 + (ch - 16) / 2, tab.icon_width, 16};
    icon.layer = 2;
    icon.selected = n == t;
    items.push_back(std::move(icon));
    if (n == t) {
      // The key names no tab, so the pill stays the same item of the scene when another tab is
      // selected.
      items.push_back(shape_item("t:hl", {x, 10, cw, ch}, {s.color(9), std::nullopt, 0, std::nullopt},
                                 pill(), 1));
    }
    x += cw + 2;
    tallest = std::max(tallest, ch);
  }
  // 10 above the tabs and 8 below them. G is where the next part starts, and the chips below may
  // push it further down.
  float G = tallest + 18;

  // 2. The sections of the tab.
  const std::vector<std::string> clipboard_texts =
      clipboard.state == ClipboardSnapshot::State::kList ? clipboard.texts : std::vector<std::string>{};
  const std::vector<core::ExtrasSection> sections =
      core::extras_catalogue(content.extras, t, *in.recent, clipboard_texts);
  const PanelTab& look = kTabs[t];
  const size_t cols = look.columns;
  const float colw = panel_column_width(cols);
  const float rh = look.cell_height + kGap;

  // 3. The section chips of the Kaomoji tab.
  if (t == core::kKaomojiTab && !sections.empty()) {
    float cx = kLeft, cy = G;
    for (size_t i = 0; i < sections.size(); ++i) {
      const std::string& title = sections[i].title;
      const ui::LaidOutText label = s.lay_out(title.starts_with("For ") ? "For you" : title, latin(600, 11));
      const float cw = label.width + 16;
      // 450 is the grid's right edge, kLeft + kGridWidth. A new row starts 26 lower: a chip's 22
      // and a gap of 4.
      if (cx + cw > 450) {
        cy += 26;
        cx = kLeft;
      }
      items.push_back(shape_item("t:mb:" + std::to_string(i), {cx, cy, cw, 22},
                                 {ui::with_alpha_times(s.color(4), 0.5f), std::nullopt, 0, std::nullopt},
                                 pill(), 1));
      SceneItem chip = text_item("t:m:" + std::to_string(i), label, {cx, cy, cw, 22}, s.color(5), s.color(5),
                                 8, (22 - label.height) / 2);
      chip.action = {ClickAction::kJumpToSection, 0, i};
      items.push_back(std::move(chip));
      cx += cw + 4;
    }
    // The last row's 22 and 8 of space before the grid.
    G = cy + 30;
  }

  // 4. and 5. Section offsets, the content and grid heights.
  std::vector<float> offsets;
  std::vector<size_t> firsts;
  float y = 2;
  size_t total = 0;
  for (const core::ExtrasSection& section : sections) {
    // Offsets are measured from the top of the scrolled content, not of the panel; `firsts` holds
    // the number of each section's first cell, counted through the whole tab.
    offsets.push_back(y);
    firsts.push_back(total);
    total += section.items.size();
    // Rounds up to whole rows: 17 emoji in 8 columns are (17 + 7) / 8 = 3 rows of 45, so with its
    // title the section takes 155 and the next one starts at 157.
    y += kSectionTitle + float((section.items.size() + cols - 1) / cols) * rh;
  }
  const float C = y + 4;
  const float limit = in.grid_limit > 0 ? in.grid_limit : kPanelGridLimit;
  // The grid is as tall as its content up to the limit; a tab without sections gets 60 for its
  // messages.
  const float V = sections.empty() ? 60 : std::min(C, limit);

  // 6. The scroll offset.
  const float previous = scroll.offset;
  const bool same_tab = scroll.last_tab == t;
  float offset = previous;
  // A jump is used up by one layout, even when its section does not exist, and goes before the
  // selection, which would otherwise pull the grid back to its cell. Subtracting 2 brings the
  // first section to offset 0.
  if (scroll.jump_pending) {
    scroll.jump_pending = false;
    if (scroll.jump_section < offsets.size()) offset = offsets[scroll.jump_section] - 2;
  } else if (!(same_tab && scroll.last_cell == cell)) {
    if (!same_tab) offset = 0;
    if (total > 0) {
      const size_t k = std::min(cell, total - 1);
      size_t sec = 0;
      for (size_t i = 0; i < firsts.size(); ++i) {
        // `firsts` never falls, so the last match is the cell's section. An empty section shares
        // its number with the next one and gives way to it: with 0, 8, 8, cell 8 belongs to the
        // third.
        if (firsts[i] <= k) sec = i;
      }
      const auto row = float((k - firsts[sec]) / cols);
      const float top = offsets[sec] + kSectionTitle + row * rh;
      // Scrolling up leaves 22 above the cell, room for a title and 2 more; the tab's very first
      // row has its top at 22 and so gives offset 0. Scrolling down leaves 4 below the cell: with
      // a top of 247, a cell height of 40 and a grid of 200 the offset becomes 91.
      if (top - kSectionTitle < offset) offset = top - 22;
      if (offset + V < top + look.cell_height + 4) offset = top + look.cell_height + 4 - V;
    }
  }
  // Also pulls back an offset kept from longer content. The inner max keeps the upper bound from
  // going below 0 when the content is shorter than the grid, as clamp needs ordered bounds.
  offset = std::clamp(offset, 0.0f, std::max(C - V, 0.0f));

  // 7. The messages of an empty tab.
  if (sections.empty()) {
    float my = G + 8;
    const std::vector<std::string> lines = empty_tab_lines(t, clipboard);
    for (size_t k = 0; k < lines.size(); ++k) {
      const ui::LaidOutText line = s.lay_out(lines[k], latin(400, 12.5f));
      items.push_back(text_item("c:" + std::to_string(t) + ":msg" + std::to_string(k), line,
                                {kLeft, my, line.width, line.height}, s.color(7), s.color(7), 0, 0));
      my += line.height + 2;
    }
  }

  // 8. and 9. Titles and the cells near the visible grid.
  const ui::RectF grid{kLeft, G, kGridWidth, V};
  const std::string prefix = "c:" + std::to_string(t) + ":";
  // True for a cell within one grid height above or below the visible grid at scroll offset `o`.
  const auto near_view = [&](float cell_top_at_zero, float o) {
    const float top = cell_top_at_zero - o;
    return top <= G + 2 * V && top + look.cell_height >= G - V;
  };
  for (size_t i = 0; i < sections.size(); ++i) {
    const ui::LaidOutText title = s.lay_out(upper_ascii(sections[i].title), latin(700, 10.5f));
    SceneItem title_item = text_item(prefix + "s" + std::to_string(i), title,
                                     {kLeft, G - offset + offsets[i] + 4, title.width, title.height},
                                     s.color(7), s.color(7), 0, 0);
    title_item.clip = grid;
    items.push_back(std::move(title_item));
    for (size_t n = 0; n < sections[i].items.size(); ++n) {
      const core::ExtrasItem& item = sections[i].items[n];
      if (item.kind == core::ExtrasKind::Tab) continue;
      // Skipped items are counted too, so `j` matches the selected cell's number; the key, the
      // click and the highlight use the same count.
      const size_t j = firsts[i] + n;
      const float cx = kLeft + float(n % cols) * (colw + kGap);
      const float at_zero = G + offsets[i] + kSectionTitle + float(n / cols) * rh;
      // Cells near the previous offset stay in the scene as well, so those being scrolled away
      // from are still there. After a change of tab the previous offset means nothing for these
      // cells.
      if (!near_view(at_zero, offset) && !(same_tab && near_view(at_zero, previous))) continue;
      const ui::RectF rect{cx, at_zero - offset, colw, look.cell_height};
      SceneItem c;
      c.key = prefix + std::to_string(j);
      c.action = {ClickAction::kExtrasCell, 0, j};
      c.layer = 2;
      c.clip = grid;
      c.rect = rect;
      switch (item.kind) {
        case core::ExtrasKind::Emoji: {
          const ui::LaidOutText e = s.lay_out(item.text, {ui::kEmojiFamily, 400, kEmojiCellSize});
          ui::TextRun run = ui::text_run(e, s.color(5), s.color(5), (colw - e.width) / 2,
                                         (look.cell_height - e.height) / 2);
          run.emoji = item.text;
          run.size = kEmojiCellSize;
          c.content = ui::TextContent{{std::move(run)}};
          break;
        }
        case core::ExtrasKind::Sticker:
        case core::ExtrasKind::Gif: {
          const std::string file =
              item.kind == core::ExtrasKind::Sticker ? sticker_file(item.text) : gif_file(item.text);
          c.content = ui::ImageContent{core::path_to_utf8(
              ui::art_path(in.install_dir ? *in.install_dir : std::filesystem::path(), file))};
          c.rect = {rect.x + 4, rect.y + 4, rect.w - 8, rect.h - 8};
          break;
        }
        case core::ExtrasKind::Kaomoji: {
          items.push_back(shape_item(prefix + "b" + std::to_string(j), rect,
                                     {ui::with_alpha_times(s.color(4), 0.35f), std::nullopt, 0, std::nullopt},
                                     rounded(10), 1));
          // The tile is an item of its own and needs the grid's clip as the text does, or it would
          // show outside the grid when scrolled.
          items.back().clip = grid;
          ui::LaidOutText k = s.lay_out(item.text, latin(400, 14));
          if (k.width > colw - 10) {
            // Scales the size by the room over the width: three columns are 143.3 wide and leave
            // 133.3, so a text 200 wide at size 14 is laid out again at about 9.3, but never below
            // kSmallestKaomoji.
            k = s.lay_out(item.text, latin(400, std::max(14 * (colw - 10) / k.width, kSmallestKaomoji)));
          }
          c.content = ui::TextContent{{ui::text_run(k, s.color(6), s.color(6), (colw - k.width) / 2,
                                                    (look.cell_height - k.height) / 2)}};
          break;
        }
        default: {
          const ui::LaidOutText line = s.lay_out(clipboard_cell_text(item.text), latin(400, 14));
          c.content = ui::TextContent{
              {ui::text_run(line, s.color(6), s.color(6), 10, (look.cell_height - line.height) / 2)}};
          break;
        }
      }
      items.push_back(std::move(c));
    }
  }

  // 10. and 11. The key hint and the background.
  const ui::LaidOutText hint = s.lay_out(kKeyHint, latin(500, 10.5f));
  items.push_back(text_item("t:hint", hint, {kLeft, G + V + 8, hint.width, hint.height}, s.color(7),
                            s.color(7), 0, 0));
  const float height = G + V + 8 + hint.height + 10;
  // Added last because its height is known only now; layer 0 still puts it behind the rest.
  items.push_back(shape_item("t:bg", {0, 0, kPanelWidth, height},
                             {s.color(3), s.color(4), 2, std::nullopt}, rounded(16), 0));
  // Leaves before the offset, tab and cell are stored, so the next layout compares with the last
  // one that succeeded.
  if (s.failed) return std::nullopt;

  // 12. The highlight on the selected cell.
  PanelLayout layout;
  if (total > 0) {
    layout.scene.highlight = ui::Highlight{prefix + std::to_string(std::min(cell, total - 1)),
                                           {s.color(9), s.color(0), 2, std::nullopt}, rounded(10), grid};
  }
  layout.scene.items = std::move(items);
  layout.width = kPanelWidth;
  layout.height = height;
  layout.grid_height = V;
  // The first row of a section: 2 above its title, the title, the cells
  // and the 4 the scroll keeps below a selected cell.
  layout.least_grid = 2 + kSectionTitle + look.cell_height + 4;
  scroll.offset = offset;
  scroll.last_tab = t;
  scroll.last_cell = cell;
  scroll.grid_limit = limit;
  return layout;
}

PanelLayouter extras_panel_layouter(std::shared_ptr<const ClipboardHistory> history,
                                    std::filesystem::path install_dir) {
  return [history = std::move(history), install_dir = std::move(install_dir)](
             ui::Canvas& canvas, bool dark, const PanelContent& content, const core::Recent& recent,
             float grid_limit, PanelScroll& scroll) {
    // Taken anew for each layout, since a reader thread may replace the list in between. The
    // inputs point at this local, so they are good for this one call only.
    const ClipboardSnapshot clipboard = history ? history->snapshot() : ClipboardSnapshot{};
    return layout_extras_panel(canvas, {dark, &content, &recent, &clipboard, grid_limit, &install_dir},
                               scroll);
  };
}

void show_extras_panel(PopupWindows& popups, const PanelContent& content, const core::Recent& recent,
                       bool dark, ClickCallback on_click, const std::shared_ptr<ClipboardHistory>& history) {
  ui::PixelRect anchor;
  std::int32_t content_left = 0;
  {
    auto candidates = popups.slot(Popup::kCandidates).write();
    const bool shown = candidates && (*candidates)->anim.visible &&
                       (*candidates)->anim.phase == ui::Phase::kShowing;
    if (!shown) {
      // Gives the candidates' slot back first, so that hiding the panel does not run while it is
      // borrowed.
      candidates.reset();
      popups.hide_extras_panel();
      return;
    }
    const ui::AnimatedWindow& c = (*candidates)->anim;
    const double now = popups.now();
    const float s = c.scale;
    const ui::PointF origin = ui::content_origin(c, now);
    const std::int32_t left = c.target.x + std::int32_t(ui::kWindowMargin * s);
    const std::int32_t top = c.target.y + std::int32_t(origin.y * s);
    // needed_size is unscaled and includes the margin on both sides; it is taken off before
    // scaling to pixels.
    const std::int32_t right = left + std::int32_t((c.needed_size.w - 2 * ui::kWindowMargin) * s);
    const std::int32_t bottom = top + std::int32_t((c.needed_size.h - 2 * ui::kWindowMargin) * s);
    content_left = left;
    // The anchor starts 36 before the text column but not left of the content: an offset of 50 at
    // scale 1.5 moves it 21 pixels, an offset of 20 not at all.
    anchor = {left + std::int32_t(std::max(c.text_column_offset - 36, 0.0f) * s), top, right, bottom};
  }
  popups.create_window(Popup::kPanel);
  auto borrowed = popups.slot(Popup::kPanel).write();
  if (!borrowed) return;
  CandidateWindow& panel = **borrowed;
  if (panel.handle == kNoWindow) return;
  WindowSystem& ws = popups.windows();
  // A panel that is visible but in another phase than showing counts as newly shown: it starts
  // with a fresh scroll state and a new clipboard read, which a mere update does not.
  const bool fresh = !panel.anim.visible || panel.anim.phase != ui::Phase::kShowing;
  if (fresh) {
    panel.scroll = PanelScroll{};
    if (history) {
      // Copied because the callback runs on the reader thread, when the borrowed `panel` may be
      // gone.
      const WindowId handle = panel.handle;
      history->start_read([post = popups.poster(), handle] { post(handle, AppMessage::kClipboardReady, 0); });
    }
  }
  panel.on_click = std::move(on_click);
  panel.content = content;
  panel.anim.dark = dark;
  panel.recent = recent;
  panel.anim.scale = dpi_scale(ws.dpi(panel.handle));
  panel.anim.work_area = ws.work_area_near({content_left, anchor.bottom});
  panel.anim.anchor = anchor;
  // Comes last, after the content, scale, work area and anchor of this call are in the record.
  popups.refresh_extras_panel(panel, popups.now(), fresh);
}

}  // namespace kiv::candidate
