/*
 * Answers timing and hit questions about a window from its record and a time, changing nothing.
 * The geometry functions look up an item's transition by its key and take its rectangle at `now`,
 * so clicks follow the moving picture and not the final layout. Points are converted between
 * window pixels and scene units with the scale and the content origin.
 */
#include "candidate/src/candidate_window.h"

#include <algorithm>
#include <cmath>

#include "ui/src/transition.h"

namespace kiv::candidate {

namespace {

const ui::ItemTransition* transition_of(const ui::AnimatedWindow& w, const std::string& key) {
  const auto it = w.transitions.find(key);
  return it == w.transitions.end() ? nullptr : &it->second;
}

bool contains(const ui::RectF& r, ui::PointF p) {
  // Right and bottom edges are outside, so a point on the border of two adjoining items belongs to
  // one of them.
  return p.x >= r.x && p.y >= r.y && p.x < r.right() && p.y < r.bottom();
}

// A GIF plays while any of it lies in its clip's rows.
bool gif_in_view(const ui::AnimatedWindow& w, const ui::SceneItem& item, double now) {
  if (!item.clip) return true;
  const ui::ItemTransition* t = transition_of(w, item.key);
  // Without a transition the position is unknown, and the GIF counts as visible so that it keeps
  // its timer.
  if (!t) return true;
  const ui::RectF r = ui::item_rect_at(*t, now);
  return r.y < item.clip->bottom() && item.clip->y < r.bottom();
}

}  // namespace

std::uint32_t wanted_timer_interval(const ui::AnimatedWindow& w, double now) {
  if (ui::transitions_end(w) > now) return w.last_full_paint > kSlowPaintSeconds ? kSlowMs : kAnimatingMs;
  if (!w.scene) return 0;
  bool gif = false;
  for (const ui::SceneItem& item : w.scene->items) {
    // May return at once because the mascot's interval is shorter than a GIF's; a GIF only sets a
    // flag, as a mascot may still follow.
    if (std::holds_alternative<ui::MascotContent>(item.content)) return kSlowMs;
    if (const auto* image = std::get_if<ui::ImageContent>(&item.content)) {
      if (ui::is_gif_path(image->path) && gif_in_view(w, item, now)) gif = true;
    }
  }
  return gif ? kGifMs : 0;
}

std::optional<ui::ClickAction> hit_test(const ui::AnimatedWindow& w, ui::PixelPoint point, double now) {
  if (!w.scene) return std::nullopt;
  const ui::PointF origin = ui::content_origin(w, now);
  // At scale 1.5 with the origin at 12, pixel 150 becomes 100 and then 88.
  const ui::PointF p{float(double(point.x) / w.scale) - origin.x,
                     float(double(point.y) / w.scale) - origin.y};
  const auto& items = w.scene->items;
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (it->action.tag == ui::ClickAction::kNone) continue;
    if (it->clip && !contains(*it->clip, p)) continue;
    const ui::ItemTransition* t = transition_of(w, it->key);
    if (t && contains(ui::item_rect_at(*t, now), p)) return it->action;
  }
  return std::nullopt;
}

std::optional<ui::PixelPoint> action_point(const ui::AnimatedWindow& w, const ui::ClickAction& action, double now) {
  if (!w.scene || action.tag == ui::ClickAction::kNone) return std::nullopt;
  const auto& items = w.scene->items;
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (it->action != action) continue;
    const ui::ItemTransition* t = transition_of(w, it->key);
    if (!t) continue;
    ui::RectF r = ui::item_rect_at(*t, now);
    if (it->clip) {
      const float left = std::max(r.x, it->clip->x), top = std::max(r.y, it->clip->y);
      const float right = std::min(r.right(), it->clip->right()), bottom = std::min(r.bottom(), it->clip->bottom());
      // Goes on to an earlier item with the same action, which may still be in view.
      if (right <= left || bottom <= top) continue;  // scrolled out of its clip
      r = {left, top, right - left, bottom - top};
    }
    const ui::PointF origin = ui::content_origin(w, now);
    return ui::PixelPoint{std::int32_t(std::floor((double(r.x) + r.w / 2.0 + origin.x) * w.scale)),
                          std::int32_t(std::floor((double(r.y) + r.h / 2.0 + origin.y) * w.scale))};
  }
  return std::nullopt;
}

std::int64_t pack_point(double x, double y) {
  const auto xi = std::uint32_t(ui::saturate_i32(x)), yi = std::uint32_t(ui::saturate_i32(y));
  // x 300 and y 40 give 40 * 65536 + 300 = 2621740. Negative values keep their low 16 bits, and
  // the unsigned arithmetic keeps the result at 0 or more, so it can't be taken for row_centre's
  // -1.
  return std::int64_t((xi & 0xFFFFu) | (yi & 0xFFFFu) << 16);
}

std::int64_t row_centre(const ui::AnimatedWindow& w, std::uint64_t row, double now) {
  if (!w.scene) return -1;
  for (const ui::SceneItem& item : w.scene->items) {
    if (item.layer != 2 || !item.key.starts_with("row:") || item.action.tag != ui::ClickAction::kRow ||
        item.action.index != row) {
      continue;
    }
    const ui::ItemTransition* t = transition_of(w, item.key);
    if (!t) return -1;
    const ui::RectF r = ui::item_rect_at(*t, now);
    const ui::PointF origin = ui::content_origin(w, now);
    return pack_point((double(r.x) + r.w / 2.0 + ui::kWindowMargin) * w.scale,
                      (double(r.y) + r.h / 2.0 + origin.y) * w.scale);
  }
  return -1;
}

}  // namespace kiv::candidate
