// The animation and painting of a pop-up window (the candidate window or
// the extras panel): what changes between two scenes and how it moves, where
// the window sits on screen, and how one frame is painted and presented.
//
// AnimatedWindow is the part of a window's record that this works on; the
// window that owns it (its handle, timer, click callback, slot) embeds it and
// calls these functions on its UI thread. The window's Canvas and Presenter
// are passed in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/src/platform/clock.h"
#include "ui/src/canvas.h"
#include "ui/src/easing.h"
#include "ui/src/palette.h"
#include "ui/src/presenter.h"
#include "ui/src/scene.h"
#include "ui/src/transition.h"

namespace kiv::ui {

// Content sits 14 DIPs in from every edge of the window.
inline constexpr float kWindowMargin = 14;

enum class Phase : std::uint8_t { kShowing, kHiding };

struct HighlightState {
  Highlight highlight;
  RectF glide_from;
  double glide_start = kNever;
  double glide_duration = kHighlightSeconds;
  Easing curve = kMoveCurve;
};

// An item that left the scene and still fades out where it was.
struct LeavingItem {
  SceneItem item;
  ItemTransition transition;
};

struct WindowGlide {
  PixelPoint from;
  double start = 0;
};

struct AnimatedWindow {
  bool panel = false;  // the extras panel; else the candidate window
  Phase phase = Phase::kShowing;
  double hide_since = 0;         // when the fade-out began
  float hide_from_opacity = 1;   // the opacity at that moment
  double show_start = kNever;
  bool visible = false;
  std::optional<double> resize_hold;  // the surface keeps its size until then
  std::optional<WindowGlide> glide;   // the extras panel's move
  std::optional<Scene> scene;
  std::optional<HighlightState> highlight;
  std::unordered_map<std::string, ItemTransition> transitions;
  std::vector<LeavingItem> leaving;
  PixelRect anchor;     // screen pixels: the caret, or the panel's anchor
  PixelRect work_area;  // of the anchor's monitor
  bool below = true;
  float text_column_offset = 0;  // DIPs from the window's left to the first text column
  SizeF surface_size, needed_size;  // DIPs, margins included
  PixelPoint target;  // top-left on screen
  std::uint64_t last_gif_counter = 0;
  double last_full_paint = 0;  // seconds
  float scale = 1;             // DPI scale
  bool dark = false;
  bool previous_idle = false;
};

// The window's opacity and the progress of its slide.
float transition_value(const AnimatedWindow& w, double now);
// Where the content starts, in DIPs from the window's top-left.
PointF content_origin(const AnimatedWindow& w, double now);
// The latest end of anything that moves; kNever when nothing does.
double transitions_end(const AnimatedWindow& w);
std::optional<RectF> highlight_rect(const AnimatedWindow& w, double now);
// Computes and stores w.target.
void target_position(AnimatedWindow& w);
PixelPoint window_position(const AnimatedWindow& w, double now, PixelPoint target);

// New content of width x height DIPs (margins included): a fresh show with
// `reset`, else animates the differences from the current scene; `changed`
// (the content itself changed) makes a highlight glide 0.4 s. Stores the
// scene and the new target position. The caller then paints, raises the
// window and runs its timer.
void update_scene(AnimatedWindow& w, Scene scene, float width, float height, double now,
                  bool reset, bool changed);

enum class PaintOutcome {
  kSkipped,     // no surface could be made
  kUnchanged,   // idle and nothing changed: nothing drawn or presented
  kRecomposed,  // idle: the animated items composed over the saved frame
  kIdleFrame,   // idle: the saved frame drawn anew
  kFull,        // the whole frame drawn, with its shadow
  kFailed,      // drawing failed; nothing presented
};

// Paints one frame at `now` and presents it. `stopwatch` times full paints.
PaintOutcome paint_window(AnimatedWindow& w, Canvas& canvas, Presenter& presenter,
                          const core::MonotonicClock& stopwatch, double now);

// The pixel rectangles that the animated items of an idle frame touch, grown
// by the shadow's reach and merged where they overlap.
std::vector<PixelRect> damage_rects(const AnimatedWindow& w, PointF origin, double now,
                                    bool gif_counter_changed, std::int32_t pw, std::int32_t ph);

}  // namespace kiv::ui
