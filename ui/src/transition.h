// The animation state of one scene item, kept by the window under the item's
// key across scene rebuilds: its appear and disappear fades, its glide from
// one rectangle to another and the fade of its selected colour.
#pragma once

#include "ui/src/easing.h"
#include "ui/src/geometry.h"
#include "ui/src/scene.h"

namespace kiv::ui {

struct ItemTransition {
  bool appear_active = false;
  double appear_start = kNever;  // may lie in the future (staggered entrance)
  bool disappear_active = false;
  double disappear_start = kNever;
  RectF from, to;
  double move_start = kNever;
  double selected_fade_start = kNever;
  float slide_offset = 0;  // of the entrance
  float selected_from = 0, selected_target = 0;
};

struct ItemFade {
  float opacity = 1;
  float slide = 0;  // added to the item's y
};

// The transition of an item new in the scene at `now`.
ItemTransition new_transition(const SceneItem& item, double now);

ItemFade item_fade_at(const ItemTransition& t, double now);
RectF item_rect_at(const ItemTransition& t, double now);
// The colour progress: 0 shows an item's normal colour, 1 its selected one.
float selected_value_at(const ItemTransition& t, double now);
// The latest time at which anything of this transition still moves.
double transition_end(const ItemTransition& t);

// From + (to - from) x p, component by component.
RectF lerp(const RectF& from, const RectF& to, float p);

}  // namespace kiv::ui
