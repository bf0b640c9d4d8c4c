/*
 * Builds the scene, highlight and content size of the candidate window in one of five looks.
 * build_style prepares the palette, the Style and the StyleBuild, runs one builder, then
 * finish_rows, then add_tray if there is a strip, and checks for failed text last. Builders share
 * Style::items and know nothing of focus or struck words; finish_rows finds their rows by action
 * and layer. It may also clear the highlight, so the tray has to come after it to set its own.
 */
#include "candidate/src/styles.h"

#include <algorithm>

#include "candidate/src/strip.h"
#include "candidate/src/style_builders.h"

namespace kiv::candidate {

namespace {

using ui::Color;
using ui::RectF;
using ui::ShapeOutline;

constexpr ShapeOutline rounded(float radius) { return {ShapeOutline::kRounded, false, radius, 0, 0}; }
constexpr ShapeOutline pill() { return {ShapeOutline::kPill, false, 0, 0, 0}; }
// top becomes the outline's flag: build_perched passes true to put the pointer on the top edge,
// the other styles pass false.
constexpr ShapeOutline callout(float a, float b, float c, bool top) {
  return {ShapeOutline::kCallout, top, a, b, c};
}

// Line i belongs to candidate i and key i; the builders index all three together.
std::vector<TextBlock> numbered_lines(StyleBuild& b, float inset, Color a, Color bc, bool selected) {
  std::vector<TextBlock> lines;
  lines.reserve(b.count());
  for (size_t i = 0; i < b.count(); ++i) {
    lines.push_back(numbered_line(b.s, i, b.text(i), inset, a, bc, selected));
  }
  return lines;
}

// start serves as the minimum width and as the answer for an empty list. Widths that are not
// numbers are skipped.
float widest(const std::vector<TextBlock>& lines, float start) {
  for (const TextBlock& l : lines) start = max_number(start, l.width);
  return start;
}

}  // namespace

// Stacks the rows and then the roman text in a bubble to the right of the mascot. Lines are laid
// out before anything is placed because the widest one sets the bubble's width, and the bubble is
// pushed last because its height is known only then; layer 0 still keeps it underneath.
void build_guided(StyleBuild& b) {
  Style& s = b.s;
  const float F = s.F, C = 2.1f * F;
  push_mascot(s, {0, 6, C, C});
  std::vector<TextBlock> lines = numbered_lines(b, 0.18f * F, s.color(5), s.color(10), false);
  const ui::LaidOutText roman = s.lay_out(b.in.view->roman, roman_font(F));
  const float M = widest(lines, roman.width + 10);
  // Rows sit 20 from the bubble's left edge and 10 from its right, hence M + 30. The roman text
  // starts 10 further in than the rows, which is why M counts its width plus 10.
  const float Wc = max_number(7 * F, M + 30), x0 = C + 8;
  float y = 10;
  for (size_t i = 0; i < lines.size(); ++i) {
    // Only the runs are moved out of the line, so its height can still be read below.
    s.items.push_back(row_item(b.keys[i], i, {x0 + 20, y, Wc - 30, lines[i].height},
                               std::move(lines[i].runs)));
    y += lines[i].height + 4;
  }
  push_text(s, "roman", roman, x0 + 30, y + 2, s.color(7));
  const float Hb = y + 2 + roman.height + 10;
  // 1.05 * F + 6 equals the y of the mascot's centre, half of C below its top at 6.
  push_bubble(s, {x0, 0, Wc, Hb}, callout(12, 12, 1.05f * F + 6, false), s.color(3), s.color(4), 2);
  // With an empty list sel is 0 and keys[0] does not exist, so the check is needed before
  // highlight_row.
  if (b.sel < b.count()) b.highlight_row({s.color(9), s.color(0), 2, s.color(0)}, rounded(10));
  b.width = x0 + Wc;
  b.height = max_number(Hb, C + 6);
}

void build_whisper(StyleBuild& b) {
  Style& s = b.s;
  const float F = s.F, C = 1.6f * F;
  const size_t n = b.count();
  std::vector<TextBlock> blocks;
  for (size_t i = 0; i < n; ++i) {
    const ui::LaidOutText number = number_badge(s, i);
    const ui::LaidOutText word = s.lay_out(b.text(i), word_font(F));
    blocks.push_back(paired_line(number, word, 9, 0.16f * F, s.color(7), kWhiteNumber, s.color(5),
                                 kWhite));
  }
  std::optional<StripRow> strip;
  if (b.in.strip) strip = strip_cells(s, *b.in.strip, n);
  // n is unsigned, so n - 1 would wrap to a huge value for an empty list; n words have n - 1 gaps
  // of 4.
  float S = n > 1 ? 4.0f * float(n - 1) : 0.0f, Hm = 0;
  for (const TextBlock& block : blocks) {
    S += block.width;
    Hm = max_number(Hm, block.height);
  }
  if (strip) {
    Hm = max_number(Hm, strip->height);
    // The extra 9 is the space between the last word and the strip, in which the first divider
    // stands.
    S += strip->width + 9;
  }
  // The taller of mascot and bubble sets the height, and the other is centred in it. At F = 18 the
  // mascot is 28.8; with Hm = 24 the bubble is 34, so the mascot moves down by 2.6.
  const float R = max_number(C, Hm + 10);
  push_mascot(s, {0, (R - C) / 2, C, C});
  // 23 is the horizontal padding: 17 before the first word, since the bubble starts at C + 6 and
  // the words at C + 23, and 6 after the last.
  const float Wc = S + 23, yb = (R - (Hm + 10)) / 2, y0 = yb + 5;
  float x = C + 23;
  for (size_t i = 0; i < n; ++i) {
    TextBlock& block = blocks[i];
    s.items.push_back(row_item(b.keys[i], i, {x, y0 + (Hm - block.height) / 2, block.width, block.height},
                               std::move(block.runs)));
    x += block.width + 4;
  }
  // Takes back the gap added after the last word, leaving its right edge.
  const float E = x - 4;
  if (strip) {
    // The bubble comes after the dividers in the scene and would cover them
    // on their layer: they sit one layer up, under the texts.
    s.items.push_back(shape_item("x:div0", {E + 3, y0 + (Hm - 22) / 2, 2, 22},
                                 {s.color(4), std::nullopt, 0, std::nullopt}, rounded(1), 1));
    for (StripCell& cell : strip->cells) {
      if (cell.key == "x:div") cell.layer = 1;
    }
    // The strip is moved from here and must not be read afterwards.
    place_text_runs(std::move(*strip), s.items, E + 9, y0, Hm, std::nullopt);
  }
  push_bubble(s, {C + 6, yb, Wc, Hm + 10}, callout(0.9f * F, 12, 0.9f * F + 4, false), s.color(3),
              s.color(4), 2);
  if (b.sel < n) b.highlight_row({s.color(0), std::nullopt, 0, std::nullopt}, pill());
  b.width = C + 6 + Wc;
  b.height = R;
}

// Shows the selected candidate large in a bubble above the roman text and, when there are several,
// all of them as numbered chips below in rows of four.
void build_spotlight(StyleBuild& b) {
  Style& s = b.s;
  const float F = s.F;
  const size_t n = b.count(), sel = b.sel;
  const std::string big_text = n ? b.text(sel) : std::string();
  const ui::LaidOutText big = s.lay_out(big_text, {ui::kBanglaFamily, 600, 1.55f * F});
  const ui::LaidOutText roman = s.lay_out(b.in.view->roman, roman_font(F));
  const float C = 2.3f * F, T = big.height + 16 + roman.height, R = max_number(C, T);
  const float top = (R - T) / 2;
  push_mascot(s, {0, (R - C) / 2, C, C});
  const ui::ClickAction row_sel{ui::ClickAction::kRow, 0, sel};
  // Texts start 24 inside the bubble, at C + 32 against C + 8, so 40 leaves 16 on the right.
  const float bubble_w = max_number(big.width, roman.width) + 40;
  push_bubble(s, {C + 8, top, bubble_w, T}, callout(14, 12, 1.4f * F + 10, false), s.color(3),
              s.color(4), 2);
  // back() is the bubble just pushed, so this must stay directly after push_bubble; the same holds
  // for the lines after the big text.
  s.items.back().action = row_sel;
  push_text(s, "big:" + big_text, big, C + 32, top + 8, s.color(1));
  s.items.back().entrance = ui::Entrance{0, 4};
  s.items.back().action = row_sel;
  push_text(s, "roman", roman, C + 32, top + 8 + big.height, s.color(7));
  float W = C + 8 + bubble_w, H = R;
  if (n > 1) {
    const ui::Font chip_font{ui::kBanglaFamily, 400, 0.82f * F};
    float row_top = R + 8;
    for (size_t first = 0; first < n; first += 4) {
      struct Chip {
        std::vector<ui::TextRun> runs;
        float w, h;
      };
      std::vector<Chip> chips;
      float rh = 0;
      for (size_t i = first; i < std::min(n, first + 4); ++i) {
        const ui::LaidOutText number = number_badge(s, i);
        const ui::LaidOutText word = s.lay_out(b.text(i), chip_font);
        // Number and word differ in font size, so each is lowered to the deeper baseline, with 4
        // of padding above and below.
        const float m = max_number(number.baseline, word.baseline);
        Chip chip;
        chip.runs.push_back(text_run(number, s.color(7), s.color(10), 9, m + 4 - number.baseline));
        chip.runs.push_back(
            text_run(word, s.color(5), s.color(10), number.width + 13, m + 4 - word.baseline));
        // 22 is 9 on each side plus 4 between number and word.
        chip.w = number.width + word.width + 22;
        chip.h = m + 8 + max_number(number.height - number.baseline, word.height - word.baseline);
        rh = max_number(rh, chip.h);
        chips.push_back(std::move(chip));
      }
      float x = C + 17;
      for (size_t k = 0; k < chips.size(); ++k) {
        const size_t i = first + k;
        const RectF rect{x, row_top + (rh - chips[k].h) / 2, chips[k].w, chips[k].h};
        // The background is an item of its own on layer 1, under the row's text. It shares the
        // row's rectangle and entrance so that the two appear together.
        ui::SceneItem bg = shape_item("bg:" + b.keys[i], rect,
                                      {s.color(3), s.color(8), 1.5f, std::nullopt}, rounded(9), 1);
        bg.entrance = row_entrance(i);
        s.items.push_back(std::move(bg));
        s.items.push_back(row_item(b.keys[i], i, rect, std::move(chips[k].runs)));
        x += chips[k].w + 6;
      }
      // x has already passed the gap after the last chip, so 6 is taken off; W keeps the widest of
      // all chip rows and the bubble.
      W = max_number(W, x - 6);
      // Set before row_top adds the gap to the next row, so no empty space remains under the last
      // one.
      H = row_top + rh;
      row_top += rh + 6;
    }
    // Done only when chips exist, because the highlight names a row item and a lone candidate has
    // none.
    if (sel < n) b.highlight_row({std::nullopt, s.color(0), 1.5f, std::nullopt}, rounded(9));
  }
  b.width = W;
  b.height = H;
}

// Places the mascot on top of the panel, which starts at 82% of the mascot's height so that the
// two overlap. At F = 18, C is 34.2, the panel starts at about 28 and the first row at about 48.
void build_perched(StyleBuild& b) {
  Style& s = b.s;
  const float F = s.F, C = 1.9f * F, P = 0.82f * C;
  push_mascot(s, {6, 0, C, C});
  std::vector<TextBlock> lines = numbered_lines(b, 0.16f * F, kWhite, kWhite, true);
  const ui::LaidOutText roman = s.lay_out(b.in.view->roman, roman_font(F));
  const float M = widest(lines, roman.width + 10);
  const float Wc = max_number(7 * F, M + 16);
  float y = P + 20;
  for (size_t i = 0; i < lines.size(); ++i) {
    s.items.push_back(row_item(b.keys[i], i, {8, y, Wc - 16, lines[i].height}, std::move(lines[i].runs)));
    y += lines[i].height + 2;
  }
  push_text(s, "roman", roman, 18, y + 2, ui::rgb_hex(0x8DB4D6));
  const float Hb = y + 2 + roman.height + 8;
  // 0.5 * C + 6 is the x of the mascot's centre. The height is Hb - P because Hb is measured from
  // the content's top, not from the panel's.
  push_bubble(s, {0, P, Wc, Hb - P}, callout(14, 12, 0.5f * C + 6, true), ui::rgb_hex(0x0A2140),
              ui::rgb_hex(0x1D3A5C), 1);
  if (b.sel < b.count()) b.highlight_row({s.color(0), std::nullopt, 0, std::nullopt}, rounded(9));
  b.width = max_number(Wc, C + 6);
  b.height = Hb;
}

void build_cards(StyleBuild& b) {
  Style& s = b.s;
  const float F = s.F, C = 2 * F;
  push_mascot(s, {0, 0, C, C});
  const ui::LaidOutText roman = s.lay_out(b.in.view->roman, roman_font(F));
  const float bubble_top = 0.45f * F, bubble_bottom = bubble_top + roman.height + 12;
  push_bubble(s, {C + 8, bubble_top, roman.width + 34, roman.height + 12}, callout(10, 12, 14, false),
              s.color(3), s.color(4), 2);
  push_text(s, "roman", roman, C + 30, bubble_top + 6, s.color(5));
  std::vector<TextBlock> lines = numbered_lines(b, 0.2f * F, s.color(6), s.color(10), false);
  const float Wcard = widest(lines, 7 * F);
  // Hc starts at the bubble's bottom, so an empty list still gets a height that holds the roman
  // text.
  float y = bubble_bottom + 8, Hc = bubble_bottom;
  for (size_t i = 0; i < lines.size(); ++i) {
    const RectF rect{C + 20, y, Wcard, lines[i].height};
    ui::SceneItem bg = shape_item("bg:" + b.keys[i], rect, {s.color(3), s.color(8), 2, s.color(8)},
                                  rounded(12), 1);
    bg.entrance = row_entrance(i);
    s.items.push_back(std::move(bg));
    s.items.push_back(row_item(b.keys[i], i, rect, std::move(lines[i].runs)));
    // Leaves 3 below the last card; the gap of 7 applies only between cards.
    Hc = rect.bottom() + 3;
    y += lines[i].height + 7;
  }
  if (b.sel < b.count()) b.highlight_row({s.color(9), s.color(0), 2, s.color(0)}, rounded(12));
  // Both terms leave 12 free on the right: the bubble starts 12 left of the cards, and the cards
  // have 12 added.
  b.width = C + 20 + max_number(roman.width + 34, Wcard + 12);
  b.height = max_number(C, Hc);
}

namespace {

// Selection and struck words on the rows; no highlight while nothing is
// selected or the strip has the keyboard focus.
void finish_rows(StyleBuild& b) {
  const core::Suggestions& view = *b.in.view;
  const bool rows_selected =
      view.selected_index != kNoSelection && !(b.in.strip && b.in.strip->strip_focused());
  for (ui::SceneItem& item : b.s.items) {
    // Spotlight's bubble also carries a row action but lies on layer 0, so it is passed over. Its
    // big text is on layer 2 and is selected and struck like a row.
    if (item.action.tag != ui::ClickAction::kRow || item.layer != 2) continue;
    if (rows_selected && item.action.index == b.sel) item.selected = true;
    auto* text = std::get_if<ui::TextContent>(&item.content);
    if (!text || text->runs.empty()) continue;
    const auto& struck = view.not_standard;
    if (std::find(struck.begin(), struck.end(), item.action.index) != struck.end()) {
      // The last run is the word; the number before it stays unstruck.
      text->runs.back().struck = true;
    }
  }
  if (!rows_selected) b.highlight.reset();
}

}  // namespace

// in.view is dereferenced without a check, so it must be set. StyleBuild holds references to s, in
// and art and lives only for this call.
core::Result<CandidateLayout> build_style(ui::Canvas& canvas, const StyleInputs& in, ArtShelf& art) {
  ui::Palette palette = ui::palette_for_theme(in.dark);
  // Slot 2 is the one push_mascot reads, so it must be replaced before the palette goes into the
  // Style.
  palette.colors[2] = crown_color(in.crown);
  Style s{canvas, palette, in.font_size, {}, false};
  StyleBuild b{s, in, art, row_keys(in.view->candidates), selection_index(*in.view), {}, 0, 0};
  switch (in.style) {
    case StyleTag::kGuided: build_guided(b); break;
    case StyleTag::kWhisper: build_whisper(b); break;
    case StyleTag::kSpotlight: build_spotlight(b); break;
    case StyleTag::kPerched: build_perched(b); break;
    case StyleTag::kCards: build_cards(b); break;
  }
  finish_rows(b);
  if (in.strip) add_tray(b);
  // Checked after the tray so that its texts count too; on failure the items built so far are
  // dropped with s.
  if (s.failed) return core::Error::invalid("DirectWrite lays out text");
  CandidateLayout layout;
  layout.scene.items = std::move(s.items);
  layout.scene.highlight = std::move(b.highlight);
  layout.width = b.width;
  layout.height = b.height;
  return layout;
}

}  // namespace kiv::candidate
