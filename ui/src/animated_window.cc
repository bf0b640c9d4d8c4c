/*
 * Turns the differences between two scenes into timed transitions and paints the pop-up for a
 * given moment. update_scene records start times and starting values in the AnimatedWindow;
 * position, opacity and rectangles are then computed from that record and `now`. paint_window
 * settles what has expired and asks transitions_end whether anything still moves. If so it draws
 * the whole frame; at rest it draws the still items once into a saved frame, and later paints
 * compose just the animated items over it.
 */
#include "ui/src/animated_window.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ui/src/drawing.h"
#include "ui/src/shadow.h"
#include "ui/src/software_pass.h"

namespace kiv::ui {

namespace {

std::int32_t ceil_i32(double v) { return saturate_i32(std::ceil(v)); }
std::int32_t floor_i32(double v) { return saturate_i32(std::floor(v)); }

std::uint8_t alpha_byte(float progress) {
  return std::uint8_t(std::lround(std::clamp(progress, 0.0f, 1.0f) * 255.0f));
}

// glide_start stays kNever, so highlight_rect places the highlight on its row at once.
HighlightState without_glide(const Highlight& highlight) {
  HighlightState state;
  state.highlight = highlight;
  return state;
}

const ItemTransition* find_transition(const AnimatedWindow& w, const std::string& key) {
  const auto it = w.transitions.find(key);
  return it == w.transitions.end() ? nullptr : &it->second;
}

// Entries point into w.scene, w.transitions and w.leaving, so the list is good only until one of
// them changes; paint_window prunes w.leaving first. Within a layer, leaving items come after
// current ones.
std::vector<DrawEntry> draw_list(const AnimatedWindow& w) {
  std::vector<DrawEntry> list;
  if (w.scene) {
    for (const SceneItem& item : w.scene->items) {
      if (const ItemTransition* t = find_transition(w, item.key)) list.push_back({&item, t});
    }
  }
  for (const LeavingItem& l : w.leaving) list.push_back({&l.item, &l.transition});
  std::stable_sort(list.begin(), list.end(), [](const DrawEntry& a, const DrawEntry& b) {
    return a.item->layer < b.item->layer;
  });
  return list;
}

std::vector<AnimatedEntry> animated_entries(const AnimatedWindow& w, PointF o, double now,
                                            const MascotPose& pose, std::uint64_t counter) {
  std::vector<AnimatedEntry> entries;
  if (!w.scene) return entries;
  for (const SceneItem& item : w.scene->items) {
    const ItemTransition* t = find_transition(w, item.key);
    if (!t || !is_animated(item)) continue;
    const RectF rect = item_rect_at(*t, now).moved(o.x, o.y);
    if (const auto* mascot = std::get_if<MascotContent>(&item.content)) {
      entries.push_back(AnimatedMascot{rect, mascot->color, pose});
    } else {
      std::optional<RectF> clip;
      if (item.clip) clip = item.clip->moved(o.x, o.y);
      entries.push_back(
          AnimatedImage{std::get<ImageContent>(item.content).path, rect, counter, clip});
    }
  }
  return entries;
}

// Must run after end_frame and before draw_scene, while the canvas still lacks the animated items.
// An empty view drops the old copy, so paint_window cannot reuse it.
void copy_idle_frame(Canvas& canvas) {
  const PixelView px = canvas.renderer().pixels();
  if (px.empty()) {
    canvas.software().idle_frame.reset();
    return;
  }
  ImageFrame frame{std::uint32_t(px.width), std::uint32_t(px.height), {}};
  frame.pixels.assign(px.data, px.data + size_t(px.width) * px.height * 4);
  canvas.software().idle_frame = std::move(frame);
}

}  // namespace

// A fade-out scales down from hide_from_opacity, so a window hidden during its entrance does not
// flash: from 0.8 it starts at 0.8, not 1.
float transition_value(const AnimatedWindow& w, double now) {
  if (w.phase == Phase::kHiding) {
    return w.hide_from_opacity * (1.0f - ease_since(kHideCurve, now, w.hide_since, kHideSeconds));
  }
  return ease_since(kShowCurve, now, w.show_start, kShowSeconds);
}

// Above the anchor the content hangs from the surface's bottom: a 200 DIP surface held for a 100
// DIP window puts y at 200 - 100 + 14 = 114 at rest, with the spare room on top.
PointF content_origin(const AnimatedWindow& w, double now) {
  const float p = transition_value(w, now);
  if (w.below) return {kWindowMargin, kWindowMargin + (1 - p) * 5};
  return {kWindowMargin, w.surface_size.h - w.needed_size.h + kWindowMargin + (1 - p) * -5};
}

// Anything that moves has to be counted here, or paint_window takes the window for idle too early.
// The maximum relies on kNever comparing below real times.
double transitions_end(const AnimatedWindow& w) {
  double end = kNever;
  const auto add = [&end](double start, double duration) {
    if (start != kNever) end = std::max(end, start + duration);
  };
  add(w.show_start, kShowSeconds);
  if (w.phase == Phase::kHiding) add(w.hide_since, kHideSeconds);
  if (w.resize_hold) end = std::max(end, *w.resize_hold);
  if (w.glide) add(w.glide->start, kWindowGlideSeconds);
  if (w.highlight) add(w.highlight->glide_start, w.highlight->glide_duration);
  for (const auto& [key, t] : w.transitions) end = std::max(end, transition_end(t));
  for (const LeavingItem& l : w.leaving) end = std::max(end, transition_end(l.transition));
  return end;
}

std::optional<RectF> highlight_rect(const AnimatedWindow& w, double now) {
  if (!w.highlight) return std::nullopt;
  const ItemTransition* t = find_transition(w, w.highlight->highlight.key);
  if (!t) return std::nullopt;
  const RectF target = item_rect_at(*t, now);
  const HighlightState& h = *w.highlight;
  // The target is the row's rectangle at `now`, so the highlight also follows a row that is itself
  // gliding, and meets it when the ease reaches 1.
  if (h.glide_start == kNever) return target;
  return lerp(h.glide_from, target, ease_since(h.curve, now, h.glide_start, h.glide_duration));
}

// Works in 64-bit pixels and saturates at the end. The result is the surface's corner, margin
// included: a visible edge 6 DIPs below the anchor means a window top 8 DIPs above it.
void target_position(AnimatedWindow& w) {
  const double s = w.scale;
  const std::int64_t pw = ceil_i32(double(w.surface_size.w) * s);
  const std::int64_t ph = ceil_i32(double(w.surface_size.h) * s);
  const std::int64_t work_left = w.work_area.left, work_right = w.work_area.right;
  std::int64_t x, y;
  if (w.panel) {
    const std::int64_t m = round_i32(14 * s), n = round_i32(6 * s);
    x = std::max(work_left, std::min(work_right - pw, std::int64_t(w.anchor.left) - m));
    y = w.below ? std::int64_t(w.anchor.bottom) + n - m : std::int64_t(w.anchor.top) + m - ph - n;
    // A panel taller than the room on its side (a short work area) slides
    // back onto the work area, over the candidate window's edge, rather
    // than past the screen's edge: its tabs first, then its bottom.
    const std::int64_t content = round_i32(double(std::max(w.needed_size.h - 2 * kWindowMargin, 0.0f)) * s);
    const std::int64_t top = w.below ? std::int64_t(w.anchor.bottom) + n : std::int64_t(w.anchor.top) - n - content;
    // An empty work area sets no limits. The second test overrides the first: with a work area
    // from 0 to 300 and top = 156, content 200 px high shifts by -56 to end at 300; 400 px would
    // shift by -256 and start at -100, so the shift becomes -156 and it starts at 0.
    if (w.work_area.bottom > w.work_area.top) {
      std::int64_t shift = 0;
      if (top + content > w.work_area.bottom) shift = w.work_area.bottom - (top + content);
      if (top + shift < w.work_area.top) shift = w.work_area.top - top;
      y += shift;
    }
  } else {
    // The gap is a fifth of the caret's height but at least 6 DIPs: a caret of 20 gives gap 6 and
    // d = 8, one of 60 gives 12 and d = 2. Past 70 d turns negative and even the margin clears the
    // caret.
    const double caret = double(std::max<std::int64_t>(
                             std::int64_t(w.anchor.bottom) - w.anchor.top, 0)) / s;
    const double gap = std::max(6.0, 0.2 * caret);
    const std::int64_t d = round_i32(s * (14 - gap));
    const std::int64_t column = round_i32(double(w.anchor.left) - w.text_column_offset * s);
    x = std::max(work_left, std::min(work_right - pw, column));
    y = w.below ? std::int64_t(w.anchor.bottom) - d : std::int64_t(w.anchor.top) + d - ph;
  }
  w.target = {saturate_i32(double(x)), saturate_i32(double(y))};
}

// The target is a parameter because update_scene needs the position against the old target before
// it stores the new one. Mixing in double keeps the difference from overflowing 32 bits.
PixelPoint window_position(const AnimatedWindow& w, double now, PixelPoint target) {
  if (!w.glide) return target;
  const float p = ease_since(kMoveCurve, now, w.glide->start, kWindowGlideSeconds);
  const auto mix = [p](std::int32_t from, std::int32_t to) {
    return round_i32(double(from) + (double(to) - from) * p);
  };
  return {mix(w.glide->from.x, target.x), mix(w.glide->from.y, target.y)};
}

void update_scene(AnimatedWindow& w, Scene scene, float width, float height, double now,
                  bool reset, bool changed) {
  w.needed_size = {width, height};
  // Growth takes effect at once, but a smaller size waits: each axis keeps its maximum, and every
  // update that is still smaller restarts the hold.
  w.surface_size = reset ? w.needed_size
                         : SizeF{std::max(w.surface_size.w, width), std::max(w.surface_size.h, height)};
  if (w.surface_size == w.needed_size) {
    w.resize_hold.reset();
  } else {
    w.resize_hold = now + kResizeHoldSeconds;
  }

  // A fresh show drops all running movement, a fade-out included, and takes its position without a
  // glide. The other branch leaves `phase` alone, so it does not stop a fade-out.
  if (reset) {
    w.transitions.clear();
    for (const SceneItem& item : scene.items) {
      w.transitions.insert_or_assign(item.key, new_transition(item, now));
    }
    w.leaving.clear();
    w.highlight.reset();
    if (scene.highlight) w.highlight = without_glide(*scene.highlight);
    w.show_start = now;
    w.phase = Phase::kShowing;
    w.glide.reset();
  } else {
    // Keys found in the new scene are extracted from old_map, so what is left afterwards are the
    // items that vanished. Keys should be unique: a second item with the same key finds its entry
    // gone, and its new transition replaces the first one's.
    auto old_map = std::move(w.transitions);
    std::optional<Scene> old_scene = std::move(w.scene);
    w.transitions = {};
    // An item that comes back must leave this list, or it would be drawn twice. Its entry is no
    // longer in the old map, so it enters as new.
    std::erase_if(w.leaving, [&](const LeavingItem& l) {
      return std::any_of(scene.items.begin(), scene.items.end(),
                         [&](const SceneItem& item) { return item.key == l.item.key; });
    });
    for (const SceneItem& item : scene.items) {
      auto node = old_map.extract(item.key);
      ItemTransition t;
      if (node.empty()) {
        t = new_transition(item, now);
      } else {
        const ItemTransition& old = node.mapped();
        t = old;
        // Comparing with the old destination, not the present position, lets a running glide go on
        // undisturbed. A new destination starts from where the item is now, so it does not jump.
        if (!(item.rect == old.to)) {
          t.from = item_rect_at(old, now);
          t.to = item.rect;
          t.move_start = now;
        }
        const float target = item.selected ? 1.0f : 0.0f;
        if (target != old.selected_target) {
          t.selected_from = selected_value_at(old, now);
          t.selected_target = target;
          t.selected_fade_start = now;
        }
      }
      w.transitions.insert_or_assign(item.key, t);
    }
    if (old_scene) {
      for (SceneItem& item : old_scene->items) {
        auto node = old_map.extract(item.key);
        if (node.empty()) continue;
        ItemTransition t = node.mapped();
        // Items still invisible, such as rows waiting for a delayed entrance, have nothing to fade
        // out and are dropped.
        if (!(item_fade_at(t, now).opacity > 0)) continue;
        t.disappear_active = true;
        t.disappear_start = now;
        w.leaving.push_back({std::move(item), t});
      }
    }
    // The highlight glides from where it is now, measured against the new map.
    const std::optional<RectF> current = highlight_rect(w, now);
    // `current` was measured while w.highlight still named the old row. If that row is gone it is
    // empty and the earlier glide's fields stay, so after a finished glide the highlight appears
    // on its new row at once.
    if (!scene.highlight) {
      w.highlight.reset();
    } else if (!w.highlight) {
      w.highlight = without_glide(*scene.highlight);
    } else {
      HighlightState next = *w.highlight;
      const bool moved = next.highlight.key != scene.highlight->key || changed;
      if (moved && current) {
        next.glide_from = *current;
        next.glide_start = now;
        next.glide_duration = changed ? kHighlightChangedSeconds : kHighlightSeconds;
        next.curve = kMoveCurve;
      }
      next.highlight = *scene.highlight;
      w.highlight = std::move(next);
    }
  }
  w.scene = std::move(scene);
  w.visible = true;

  // The position is taken before target_position overwrites w.target, so a panel moved in
  // mid-glide carries on from where it is. An equal target leaves a running glide untouched.
  const PixelPoint old_target = w.target;
  const PixelPoint position = window_position(w, now, old_target);
  target_position(w);
  if (w.panel && !reset && !(w.target == old_target)) w.glide = WindowGlide{position, now};
}

std::vector<PixelRect> damage_rects(const AnimatedWindow& w, PointF o, double now,
                                    bool gif_counter_changed, std::int32_t pw, std::int32_t ph) {
  std::vector<PixelRect> list;
  if (!w.scene) return list;
  const double s = w.scale;
  // The shadow's reach on each side: at scale 1 a radius of 5 gives 16 pixels. The offset is added
  // only at the bottom, where the shadow falls.
  const std::int32_t b = 3 * shadow_radius(w.scale) + 1;
  const std::int32_t down = shadow_offset(w.scale);
  for (const SceneItem& item : w.scene->items) {
    const ItemTransition* t = find_transition(w, item.key);
    if (!t) continue;
    RectF r = item_rect_at(*t, now).moved(o.x, o.y);
    if (std::holds_alternative<MascotContent>(item.content)) {
      const float u = 0.2f * r.w + 4;
      r = {r.x - u, r.y - u, r.w + 2 * u, r.h + 2 * u};
    } else if (is_animated(item)) {
      if (!gif_counter_changed) continue;
      if (item.clip) {
        const RectF c = item.clip->moved(o.x, o.y);
        const float x0 = std::max(r.x, c.x), y0 = std::max(r.y, c.y);
        const float x1 = std::min(r.right(), c.right()), y1 = std::min(r.bottom(), c.bottom());
        if (!(x1 > x0 && y1 > y0)) continue;
        r = {x0, y0, x1 - x0, y1 - y0};
      }
      r = {r.x - 1, r.y - 1, r.w + 2, r.h + 2};
    } else {
      continue;
    }
    // Edges round outwards so that partly covered pixels count; a box wholly off the surface is
    // empty after the clamp and is dropped.
    PixelRect p{floor_i32(r.x * s) - b, floor_i32(r.y * s) - b,
                saturate_i32(std::ceil((r.x + r.w) * s) + b),
                saturate_i32(std::ceil((r.y + r.h) * s) + b + down)};
    p = {std::max(p.left, 0), std::max(p.top, 0), std::min(p.right, pw), std::min(p.bottom, ph)};
    if (!p.empty()) add_merged(list, p);
  }
  return list;
}

PaintOutcome paint_window(AnimatedWindow& w, Canvas& canvas, Presenter& presenter,
                          const core::MonotonicClock& stopwatch, double now) {
  // The held surface shrinks at the first paint at or after the deadline. Above the anchor at
  // scale 1, going from 200 to 100 moves the target down by 100 and content_origin up by 100, so
  // the content stays still on screen.
  if (w.resize_hold && now >= *w.resize_hold) {
    w.resize_hold.reset();
    if (!(w.surface_size == w.needed_size)) {
      w.surface_size = w.needed_size;
      target_position(w);
    }
  }
  std::erase_if(w.leaving, [now](const LeavingItem& l) {
    return !(item_fade_at(l.transition, now).opacity > 0);
  });
  const std::int32_t pw = ceil_i32(double(w.surface_size.w) * w.scale);
  const std::int32_t ph = ceil_i32(double(w.surface_size.h) * w.scale);
  const float progress = transition_value(w, now);
  const PointF origin = content_origin(w, now);
  const std::optional<RectF> hl_rect = highlight_rect(w, now);
  const MascotPose pose = mascot_pose(now);
  const Palette palette = palette_for_theme(w.dark);
  const PixelPoint position = window_position(w, now, w.target);
  if (w.glide && now - w.glide->start >= kWindowGlideSeconds) w.glide.reset();

  const bool idle = transitions_end(w) <= now;
  // Animated images advance 15 times a second: 1.0 and 1.05 both give 15, 1.1 gives 16. The bounds
  // are needed because converting a negative or too large double to unsigned is undefined.
  const double ticks = std::floor(15.0 * now);
  const std::uint64_t counter = ticks > 0 ? (ticks < 1.8e19 ? std::uint64_t(ticks) : ~0ull) : 0;
  const bool counter_changed = counter != w.last_gif_counter;
  w.last_gif_counter = counter;
  const bool previous_idle = w.previous_idle;
  w.previous_idle = idle;

  const std::vector<DrawEntry> list = draw_list(w);
  DrawContext context{origin, now, w.highlight ? &w.highlight->highlight : nullptr, hl_rect, pose,
                      false};
  const std::uint8_t alpha = alpha_byte(progress);

  std::optional<std::vector<PixelRect>> damage;
  if (idle && previous_idle && w.scene) {
    damage = damage_rects(w, origin, now, counter_changed, pw, ph);
    // Boxes covering more than half the surface are not worth tracking; without a value, `damage`
    // stands for the whole surface.
    std::int64_t area = 0;
    for (const PixelRect& r : *damage) area += r.area();
    if (2 * area > std::int64_t(pw) * ph) damage.reset();
  }
  SoftwareSurface& soft = canvas.software();
  const PixelView px = canvas.renderer().pixels();
  // These tests compare sizes, scale and the idle flags, not what the scene holds. Code that
  // changes pixels without starting a transition must clear previous_idle, or the saved frame is
  // used again.
  if (idle && previous_idle && canvas.scale() == w.scale && soft.idle_frame &&
      soft.idle_frame->width == std::uint32_t(pw) && soft.idle_frame->height == std::uint32_t(ph) &&
      !px.empty() && px.width == pw && px.height == ph) {
    if (damage && damage->empty()) return PaintOutcome::kUnchanged;
    draw_scene(canvas, animated_entries(w, origin, now, pose, counter), damage,
               palette.shadow_strength);
    presenter.present(canvas.renderer().pixels(), position, alpha);
    return PaintOutcome::kRecomposed;
  }
  if (idle && canvas.begin_frame(pw, ph, w.scale)) {
    // Only still items may go into the saved frame, since later paints put the animated ones at
    // new places. If end_frame fails, the saved copy is dropped and the full path below tries
    // again.
    context.static_pass = true;
    draw_items(list, canvas, context);
    if (canvas.end_frame()) {
      copy_idle_frame(canvas);
      draw_scene(canvas, animated_entries(w, origin, now, pose, counter), std::nullopt,
                 palette.shadow_strength);
      presenter.present(canvas.renderer().pixels(), position, alpha);
      return PaintOutcome::kIdleFrame;
    }
    soft.idle_frame.reset();
    context.static_pass = false;
  }

  if (!canvas.begin_frame(pw, ph, w.scale)) return PaintOutcome::kSkipped;
  const core::MonotonicTime start = stopwatch.now();
  draw_items(list, canvas, context);
  const bool drawn = canvas.end_frame();
  PaintOutcome outcome = PaintOutcome::kFailed;
  const PixelView frame = canvas.renderer().pixels();
  if (drawn && !frame.empty()) {
    shadow_whole_surface(soft.shadow, frame, shadow_radius(w.scale), shadow_offset(w.scale),
                         palette.shadow_strength);
    presenter.present(frame, position, alpha);
    outcome = PaintOutcome::kFull;
  }
  // Covers drawing, shadow and presenting, and is stored for a failed frame too; the idle paths
  // leave it alone.
  w.last_full_paint = std::chrono::duration<double>(stopwatch.now() - start).count();
  return outcome;
}

}  // namespace kiv::ui
