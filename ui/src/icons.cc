// The five tab icons of the extras strip and panel, drawn in a 16 x 16 DIP
// box centred in the item's rectangle.
#include "ui/src/drawing.h"

namespace kiv::ui {

namespace {

// The control point at 1.4 pulls the middle of the curve down only half as far, to 0.7.
constexpr PathCommand kSmile[] = {{'M', {0, 0, 0, 0}}, {'Q', {0.5f, 1.4f, 1, 0}}};

// A sticker with a peeled corner, a wink and a smile.
constexpr PathCommand kSticker[] = {
    {'M', {0.2f, 0, 0, 0}},       {'L', {0.8f, 0, 0, 0}},        {'Q', {1, 0, 1, 0.2f}},
    {'L', {1, 0.62f, 0, 0}},      {'L', {0.62f, 1, 0, 0}},       {'L', {0.2f, 1, 0, 0}},
    {'Q', {0, 1, 0, 0.8f}},       {'L', {0, 0.2f, 0, 0}},        {'Q', {0, 0, 0.2f, 0}},
    {'M', {1, 0.62f, 0, 0}},      {'L', {0.72f, 0.62f, 0, 0}},   {'Q', {0.62f, 0.62f, 0.62f, 1}},
    {'M', {0.56f, 0.34f, 0, 0}},  {'L', {0.72f, 0.3f, 0, 0}},    {'M', {0.24f, 0.55f, 0, 0}},
    {'Q', {0.36f, 0.72f, 0.52f, 0.56f}},
};

// Two lines, the lower one 0.7 as long: 5.6 and 3.92 DIPs in the box the clipboard icon gives
// them.
constexpr PathCommand kClipLines[] = {
    {'M', {0, 0, 0, 0}}, {'L', {1, 0, 0, 0}}, {'M', {0, 1, 0, 0}}, {'L', {0.7f, 1, 0, 0}}};

// Takes corners as offsets from the centre `c`: (-5.5, -6) and (5.5, 7.5) give a rectangle of 11 x
// 13.5.
RectF from_corners(PointF c, float x0, float y0, float x1, float y1) {
  return {c.x + x0, c.y + y0, x1 - x0, y1 - y0};
}

}  // namespace

void draw_icon(Renderer& r, const IconContent& icon, const RectF& rect, float p, float opacity) {
  const Color color = with_alpha_times(lerp(icon.color_a, icon.color_b, p), opacity);
  // The icon keeps its 16 DIP size whatever the rectangle's: at x = 0 and w = 40 the box starts at
  // 12 and its centre is 20.
  const PointF c{rect.x + (rect.w - 16) / 2 + 8, rect.y + (rect.h - 16) / 2 + 8};
  switch (icon.kind) {
    case IconContent::kEmoji:
      r.stroke_ellipse(c, 7, 7, color, 1.6f);
      r.fill_ellipse({c.x - 2.6f, c.y - 1.8f}, 1.1f, 1.3f, color);
      r.fill_ellipse({c.x + 2.6f, c.y - 1.8f}, 1.1f, 1.3f, color);
      draw_path(r, {c.x - 3.4f, c.y + 1.2f}, {6.8f, 2.6f}, kSmile, color, 1.5f);
      break;
    case IconContent::kStickers:
      draw_path(r, {c.x - 8.5f, c.y - 8.5f}, {17, 17}, kSticker, color, 1.7f);
      // The open eye, at (0.32, 0.34) of the 17 DIP box: 0.32 x 17 - 8.5 = -3.06. Moving or
      // resizing the sticker path means working this offset out again.
      r.fill_ellipse({c.x - 3.06f, c.y - 2.72f}, 1.3f, 1.3f, color);
      break;
    case IconContent::kGifs:
    case IconContent::kKaomoji: {
      // Without a text layout nothing is drawn, not even the frame around the GIF label.
      if (!icon.layout) break;
      const float left = c.x - icon.width / 2, top = c.y - icon.height / 2;
      r.draw_text(*icon.layout, {left, top}, color);
      if (icon.kind == IconContent::kGifs) {
        r.stroke_rounded_rect({left - 3, top + 1, icon.width + 6, icon.height - 2}, 4, color, 1.6f);
      }
      break;
    }
    case IconContent::kClipboard:
      r.stroke_rounded_rect(from_corners(c, -5.5f, -6, 5.5f, 7.5f), 2.5f, color, 1.6f);
      // The clip spans -8 to -4.4, so it covers the board's top edge at -6.
      r.fill_rounded_rect(from_corners(c, -3, -8, 3, -4.4f), 1.4f, color);
      draw_path(r, {c.x - 2.8f, c.y - 1}, {5.6f, 4}, kClipLines, color, 1.4f);
      break;
    default:
      break;
  }
}

}  // namespace kiv::ui
