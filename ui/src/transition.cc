/*
 * Works out an item's opacity, slide, rectangle and selected colour for a given time from the
 * start times and end points in its ItemTransition. new_transition makes that state; the other
 * functions only read it, so nothing has to be advanced from frame to frame.
 */
#include "ui/src/transition.h"

#include <algorithm>

namespace kiv::ui {

RectF lerp(const RectF& from, const RectF& to, float p) {
  return {from.x + (to.x - from.x) * p, from.y + (to.y - from.y) * p,
          from.w + (to.w - from.w) * p, from.h + (to.h - from.h) * p};
}

ItemTransition new_transition(const SceneItem& item, double now) {
  ItemTransition t;
  if (item.entrance) {
    t.appear_active = true;
    t.appear_start = now + item.entrance->delay;
    t.slide_offset = item.entrance->slide;
  }
  // Both ends are equal, so a new item stands in its place and in its selected or normal colour
  // without a glide or colour fade.
  t.from = t.to = item.rect;
  t.selected_from = t.selected_target = item.selected ? 1.0f : 0.0f;
  return t;
}

ItemFade item_fade_at(const ItemTransition& t, double now) {
  ItemFade fade;
  if (t.appear_active) {
    const float p = ease_since(kShowCurve, now, t.appear_start, kShowSeconds);
    fade.opacity = p;
    fade.slide = (1.0f - p) * t.slide_offset;
  }
  if (t.disappear_active) {
    // Multiplied, so an item hidden while still appearing fades from where it is: 0.5 shown and
    // 0.4 hidden gives 0.5 x 0.6 = 0.3.
    fade.opacity *= 1.0f - ease_since(kHideCurve, now, t.disappear_start, kHideSeconds);
  }
  return fade;
}

RectF item_rect_at(const ItemTransition& t, double now) {
  return lerp(t.from, t.to, ease_since(kMoveCurve, now, t.move_start, kMoveSeconds));
}

float selected_value_at(const ItemTransition& t, double now) {
  return t.selected_from + (t.selected_target - t.selected_from) *
                               ease_since(kMoveCurve, now, t.selected_fade_start,
                                          kSelectedFadeSeconds);
}

double transition_end(const ItemTransition& t) {
  // Stays kNever when nothing has started. The glide and the colour fade have no active flag;
  // their start time alone tells whether they count.
  double end = kNever;
  const auto add = [&end](double start, double duration) {
    if (start != kNever) end = std::max(end, start + duration);
  };
  add(t.move_start, kMoveSeconds);
  add(t.selected_fade_start, kSelectedFadeSeconds);
  if (t.appear_active) add(t.appear_start, kShowSeconds);
  if (t.disappear_active) add(t.disappear_start, kHideSeconds);
  return end;
}

}  // namespace kiv::ui
