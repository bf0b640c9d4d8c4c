/*
 * Walks a paint plan in order and turns each command into renderer calls: a fill with square
 * corners, a key's face and outline, or a clipped line of text. Later commands cover earlier ones.
 * paint_frame opens and closes the frame around that walk; draw_plan on its own needs a frame that
 * is already open.
 */
#include "osk/src/ui_painter.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <type_traits>
#include <variant>

namespace kiv::osk {

namespace {

// The subtraction is done in 64 bits, so corners far apart cannot overflow an int.
ui::RectF rect_f(const ui::PixelRect& r) {
  return {static_cast<float>(r.left), static_cast<float>(r.top),
          static_cast<float>(int64_t{r.right} - r.left), static_cast<float>(int64_t{r.bottom} - r.top)};
}

// The outline's centre line lies half a pen inside the rectangle, so a pen
// of one pixel covers exactly its first and last columns and rows.
void draw_key(ui::Renderer& renderer, const RoundRect& k) {
  // A width below 1 is drawn as 1. A key from 14 to 50 with a pen of 1 gets an outline from 14.5,
  // 35 wide.
  const float pen = static_cast<float>(std::max(k.outline_width, 1));
  const ui::RectF r = rect_f(k.rect);
  const ui::RectF outline{r.x + pen / 2, r.y + pen / 2, r.w - pen, r.h - pen};
  if (outline.w < 0 || outline.h < 0) return;
  // The corner is the width of GDI's corner ellipse.
  const float radius = static_cast<float>(k.corner) / 2;
  renderer.fill_rounded_rect(outline, radius, k.face);
  renderer.stroke_rounded_rect(outline, radius, k.outline, pen);
}

void draw_text(ui::Renderer& renderer, ui::TextEngine& engine, const DrawText& t) {
  if (t.text.empty()) return;
  const std::optional<ui::LaidOutText> laid = engine.layout(t.text, t.font);
  // A text that cannot be laid out is skipped; the returns come before push_clip, so the clips
  // stay balanced.
  if (!laid || !laid->layout) return;
  const ui::RectF r = rect_f(t.rect);
  ui::PointF origin{r.x, r.y};
  // A text 10.5 wide in a box of 36 counts as 11 and moves right by 12, from 12.5. A text wider
  // than its box gets a negative shift and is clipped on both sides.
  if (t.placement == TextPlacement::kCentred) {
    // Whole pixels, as DrawTextW places its line.
    origin.x += std::trunc((r.w - std::ceil(laid->width)) / 2);
    origin.y += std::trunc((r.h - std::ceil(laid->height)) / 2);
  }
  renderer.push_clip(r);
  renderer.draw_text(*laid->layout, origin, t.color);
  renderer.pop_clip();
}

}  // namespace

void draw_plan(ui::Renderer& renderer, ui::TextEngine* text, const PaintPlan& plan) {
  for (const PaintCommand& command : plan) {
    std::visit(
        [&](const auto& c) {
          using C = std::decay_t<decltype(c)>;
          if constexpr (std::is_same_v<C, FillRect>) renderer.fill_rounded_rect(rect_f(c.rect), 0, c.color);
          else if constexpr (std::is_same_v<C, RoundRect>) draw_key(renderer, c);
          else if constexpr (std::is_same_v<C, DrawText>) {
            if (text != nullptr) draw_text(renderer, *text, c);
          } else static_assert(sizeof(C) == 0, "every command is drawn");
        },
        command);
  }
}

bool paint_frame(ui::Renderer& renderer, ui::TextEngine* text, const PaintPlan& plan,
                 ui::PixelSize client) {
  // After a failed begin, nothing is drawn and end_frame is not called.
  if (!renderer.begin_frame(client.width, client.height, 1.0f)) return false;
  draw_plan(renderer, text, plan);
  return renderer.end_frame();
}

}  // namespace kiv::osk
