/*
 * Builds the extras rows and attaches them to a bubble that a style has already laid out.
 * strip_cells and picture_cells turn the content into cells with sizes and gaps but no position;
 * place_row and place_text_runs then give them rectangles and append them to the scene. One index
 * runs through click actions, focus and highlight: emoji first, then pictures, then tabs, even
 * though pictures sit in a row of their own. add_tray reads the build's height, width and items,
 * so it has to run after the style has set them.
 */
#include "candidate/src/strip.h"

#include <algorithm>
#include <fstream>

#include "candidate/src/style_builders.h"
#include "ui/src/image.h"

namespace kiv::candidate {

namespace {

using ui::ShapeOutline;

// Each byte is widened before its shift; left as a promoted int, a top byte of 0x80 or more would
// reach the sign bit. Bytes 00 00 01 2C give 300.
std::uint32_t load_u32_be(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

std::uint32_t load_u16_le(const std::uint8_t* p) { return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8; }

// The PNG height ends at byte 23, and the GIF size ends well before that, so one read length
// serves both.
constexpr size_t kHeaderBytes = 24;

std::vector<std::uint8_t> read_header(const std::filesystem::path& path) {
  // The stream retries reads the system interrupts.
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes(kHeaderBytes);
  if (!in) return {};
  in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
  // Cut to what was really read. Otherwise the zero filling of a short file would pass the length
  // tests in picture_size as if it were header bytes.
  bytes.resize(size_t(std::max<std::streamsize>(in.gcount(), 0)));
  return bytes;
}

}  // namespace

// The length is tested before the bytes in each condition, since indexing a span past its end is
// undefined. An empty header, as from a file that did not open, falls through to none.
std::optional<PictureSize> picture_size(std::span<const std::uint8_t> h) {
  PictureSize size;
  if (h.size() >= 24 && h[0] == 0x89 && h[1] == 'P' && h[2] == 'N' && h[3] == 'G') {
    size = {load_u32_be(&h[16]), load_u32_be(&h[20])};
  } else if (h.size() >= 10 && h[0] == 'G' && h[1] == 'I' && h[2] == 'F') {
    size = {load_u16_le(&h[6]), load_u16_le(&h[8])};
  } else {
    return std::nullopt;
  }
  // A zero side would divide by zero in the cell width.
  if (size.width == 0 || size.height == 0) return std::nullopt;
  return size;
}

std::string ArtShelf::path(std::string_view file_name) const {
  // u8string gives UTF-8 whatever the platform's narrow encoding is; the cast only changes the
  // character type, not the bytes.
  const std::u8string u8 = ui::art_path(install_dir_, file_name).u8string();
  return {reinterpret_cast<const char*>(u8.data()), u8.size()};
}

float ArtShelf::cell_width(std::string_view file_name) {
  std::string p = path(file_name);
  if (const auto it = widths_.find(p); it != widths_.end()) return it->second;
  ++reads_;
  // Passed as char8_t so that the path is decoded as UTF-8. A plain char string would be taken in
  // the platform's narrow encoding, which can differ for a folder with non-ASCII letters.
  const std::vector<std::uint8_t> header =
      read_header(std::filesystem::path(std::u8string_view(reinterpret_cast<const char8_t*>(p.data()), p.size())));
  float width = 76;
  if (const auto size = picture_size(header)) {
    width = float(50.0 * double(size->width) / double(size->height) + 6.0);
  }
  // The fallback width is stored too, so a missing or broken file is also opened only once.
  widths_.emplace(std::move(p), width);
  return width;
}

std::string sticker_file(std::string_view name) { return "sticker-" + std::string(name) + ".png"; }
std::string gif_file(std::string_view name) { return "gif-" + std::string(name) + ".gif"; }

// The gap lies before its cell and counts even for the first one: cells 30 wide with gaps 0 and 1
// make a row 61 wide.
void StripRow::add(StripCell cell) {
  width += cell.gap + cell.width;
  height = max_number(height, cell.height);
  cells.push_back(std::move(cell));
}

// Only the GIF and kaomoji buttons carry laid-out text; the other kinds keep a null layout and
// zero size.
ui::IconContent tab_icon(Style& s, std::uint8_t kind, ui::Color a, ui::Color b) {
  ui::IconContent icon{nullptr, 0, 0, a, b, kind};
  std::optional<ui::LaidOutText> text;
  if (kind == ui::IconContent::kGifs) text = s.lay_out("GIF", {ui::kLatinFamily, 900, 9});
  if (kind == ui::IconContent::kKaomoji) text = s.lay_out(":-)", {ui::kLatinFamily, 800, 13});
  if (text) {
    icon.layout = text->layout;
    icon.width = text->width;
    icon.height = text->height;
  }
  return icon;
}

StripRow strip_cells(Style& s, const PanelContent& strip, size_t first_number) {
  const core::ExtrasForWord& lists = strip.extras;
  const size_t e = lists.emoji.size();
  // The tabs' indices skip the pictures, which are in the other row: two emoji and one sticker put
  // the first tab at 3.
  const size_t tabs_from = e + lists.stickers.size() + lists.gifs.size();
  const auto focused_on = [&strip](size_t index) {
    return strip.strip_selection && *strip.strip_selection == index;
  };
  StripRow row;
  for (size_t i = 0; i < e; ++i) {
    const ui::LaidOutText emoji = s.lay_out(lists.emoji[i], {ui::kEmojiFamily, 400, 1.05f * s.F});
    const ui::LaidOutText number = number_badge(s, first_number + i);
    TextBlock block = paired_line(number, emoji, 8, 0.14f * s.F, s.color(7), kWhiteNumber,
                                  s.color(5), s.color(5));
    row.add({"x:e:" + lists.emoji[i], ui::TextContent{std::move(block.runs)},
             {ui::ClickAction::kExtrasItem, 0, i}, block.width, block.height, i == 0 ? 0.0f : 2.0f,
             focused_on(i), 2});
  }
  if (e > 0) {
    // The divider has no action and takes no index, so the numbering is the same with or without
    // it.
    row.add({"x:div",
             ui::ShapeContent{{s.color(4), std::nullopt, 0, std::nullopt},
                              {ShapeOutline::kRounded, false, 1, 0, 0}},
             {}, 2, 22, 5, false, 0});
  }
  for (std::uint8_t j = 0; j < 5; ++j) {
    // With emoji the first tab stands 5 from the divider; without them it starts flush at the
    // row's edge.
    const float gap = j == 0 ? (e > 0 ? 5.0f : 0.0f) : 1.0f;
    row.add({"x:t:" + std::to_string(j), tab_icon(s, j, s.color(1), kWhite),
             {ui::ClickAction::kExtrasItem, 0, tabs_from + j}, 30, 30, gap, focused_on(tabs_from + j),
             2});
  }
  return row;
}

StripRow picture_cells(const PanelContent& strip, ArtShelf& art) {
  const size_t e = strip.extras.emoji.size();
  StripRow row;
  size_t i = 0;
  for (const core::ExtrasItem& item : core::extras_strip_items(strip.extras)) {
    // Any kind other than a sticker is named as a GIF here, so this relies on the item list
    // holding only those two.
    const std::string file =
        item.kind == core::ExtrasKind::Sticker ? sticker_file(item.text) : gif_file(item.text);
    const bool selected = strip.strip_selection && *strip.strip_selection == e + i;
    row.add({"x:p:" + file, ui::ImageContent{art.path(file)}, {ui::ClickAction::kExtrasItem, 0, e + i},
             art.cell_width(file), 56, i == 0 ? 0.0f : 5.0f, selected, 2});
    ++i;
  }
  return row;
}

void place_text_runs(StripRow cells, std::vector<ui::SceneItem>& scene, float x, float y,
                     float line_height, std::optional<ui::Entrance> entrance) {
  for (StripCell& cell : cells.cells) {
    ui::SceneItem item;
    item.entrance = entrance;
    item.key = std::move(cell.key);
    item.content = std::move(cell.content);
    item.action = cell.action;
    // Centring example: a cell 22 high on a line of 30 starts 4 below y.
    item.rect = {x + cell.gap, y + (line_height - cell.height) / 2, cell.width, cell.height};
    item.selected = cell.selected;
    item.layer = cell.layer;
    scene.push_back(std::move(item));
    x += cell.gap + cell.width;
  }
}

namespace {

// A row's background (the strip's pill, the picture row's rounded box),
// then its cells, `pad_x` and `pad_y` in from its edges; moves the cursor
// past it and gives its right edge.
float place_row(Style& s, const char* key, ShapeOutline outline, float pad_x, float pad_y, float X,
                float& cursor, ui::Entrance entrance, StripRow row) {
  // The background goes in before its cells. A row of 154 x 30 with padding 6 and 4 gets a box of
  // 166 x 38, and the cursor moves on by 44, the last 6 being the space to the next row.
  ui::SceneItem bg = shape_item(key, {X, cursor, row.width + 2 * pad_x, row.height + 2 * pad_y},
                                {s.color(3), s.color(4), 2, std::nullopt}, outline, 0);
  bg.entrance = entrance;
  s.items.push_back(std::move(bg));
  const float right = X + row.width + 2 * pad_x, h = row.height;
  place_text_runs(std::move(row), s.items, X + pad_x, cursor + pad_y, h, entrance);
  cursor += h + 2 * pad_y + 6;
  return right;
}

float place_strip_row(Style& s, float X, float& cursor, ui::Entrance entrance, StripRow row) {
  return place_row(s, "x:strip", {ShapeOutline::kPill, false, 0, 0, 0}, 6, 4, X, cursor, entrance,
                   std::move(row));
}

float place_peek_row(Style& s, float X, float& cursor, ui::Entrance entrance, StripRow row) {
  return place_row(s, "x:peek", {ShapeOutline::kRounded, false, 15, 0, 0}, 5, 5, X, cursor, entrance,
                   std::move(row));
}

// The highlight on the strip item that has the keyboard focus.
std::optional<ui::Highlight> strip_highlight(const StyleBuild& b, const PanelContent& strip) {
  const std::vector<core::ExtrasItem> items = core::extras_strip(strip.extras);
  // Read without a check, so the selection must hold a value; add_tray calls this only when
  // strip_focused() is true.
  const size_t k = *strip.strip_selection;
  if (k >= items.size()) return std::nullopt;
  const core::ExtrasItem& item = items[k];
  const ui::Color accent = b.s.color(0);
  switch (item.kind) {
    case core::ExtrasKind::Emoji:
      // The highlight finds its item by key, so the keys here have to stay equal to those made in
      // strip_cells and picture_cells.
      return ui::Highlight{"x:e:" + item.text, {accent, std::nullopt, 0, std::nullopt},
                           {ShapeOutline::kPill, false, 0, 0, 0}, std::nullopt};
    case core::ExtrasKind::Tab: {
      const size_t tabs_from = strip.extras.emoji.size() + strip.extras.stickers.size() + strip.extras.gifs.size();
      return ui::Highlight{"x:t:" + std::to_string(k - tabs_from), {accent, std::nullopt, 0, std::nullopt},
                           {ShapeOutline::kRounded, false, 9, 0, 0}, std::nullopt};
    }
    case core::ExtrasKind::Sticker:
    case core::ExtrasKind::Gif: {
      const std::string file =
          item.kind == core::ExtrasKind::Sticker ? sticker_file(item.text) : gif_file(item.text);
      return ui::Highlight{"x:p:" + file, {b.s.color(9), accent, 2, std::nullopt},
                           {ShapeOutline::kRounded, false, 11, 0, 0}, std::nullopt};
    }
    default:
      return std::nullopt;
  }
}

}  // namespace

void add_tray(StyleBuild& b) {
  Style& s = b.s;
  const PanelContent& strip = *b.in.strip;
  // Starts 22 left of the style's anchor, but never left of the window's edge.
  const float X = std::max(style_anchor(b.in.style, s.F) - 22, 0.0f);
  const ui::Entrance entrance{0.06, b.in.above ? -6.0f : 6.0f};
  std::optional<StripRow> strip_row, pictures;
  if (b.in.style != StyleTag::kWhisper) strip_row = strip_cells(s, strip, b.count());
  if (!strip.extras.stickers.empty() || !strip.extras.gifs.empty()) pictures = picture_cells(strip, b.art);
  float T = 0;
  // These sums must match what place_row adds to the cursor: twice the vertical padding plus 6. A
  // strip 30 high adds 44 and pictures 56 high add 72, so T is 116.
  if (strip_row) T += strip_row->height + 8 + 6;
  if (pictures) T += pictures->height + 10 + 6;

  float strip_right = 0, pictures_right = 0;
  if (!b.in.above) {
    // The leading 6 here stands in for the trailing 6 of the last row. With a bubble height of 100
    // and a strip 30 high, the strip runs from 106 to 144, and 100 + T is also 144.
    float cursor = b.height + 6;
    if (strip_row) strip_right = place_strip_row(s, X, cursor, entrance, std::move(*strip_row));
    if (pictures) pictures_right = place_peek_row(s, X, cursor, entrance, std::move(*pictures));
  } else {
    // The bubble's items move down before the rows are added; done later, the rows would move as
    // well. Pictures then fill 0 to 66, the strip 72 to 110, and the bubble starts at 116.
    for (ui::SceneItem& item : s.items) item.rect.y += T;
    float cursor = 0;
    if (pictures) pictures_right = place_peek_row(s, X, cursor, entrance, std::move(*pictures));
    if (strip_row) strip_right = place_strip_row(s, X, cursor, entrance, std::move(*strip_row));
  }

  if (strip.tab != kPanelClosed) {
    const std::string key = "x:t:" + std::to_string(strip.tab);
    const auto it = std::find_if(s.items.begin(), s.items.end(),
                                 [&key](const ui::SceneItem& item) { return item.key == key; });
    if (it != s.items.end()) {
      // Copied out because push_back may reallocate the items and leave the iterator dangling.
      const ui::RectF rect = it->rect;
      s.items.push_back(shape_item("x:trayon:" + std::to_string(strip.tab), rect,
                                   {s.color(9), std::nullopt, 0, std::nullopt},
                                   {ShapeOutline::kRounded, false, 9, 0, 0}, 1));
    }
  }
  // Without strip focus, the highlight already in the build is left as it is.
  if (strip.strip_focused()) b.highlight = strip_highlight(b, strip);
  b.width = max_number(b.width, max_number(strip_right, pictures_right));
  b.height += T;
}

}  // namespace kiv::candidate
