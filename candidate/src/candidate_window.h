// The record of one pop-up window (the candidate window or the extras
// panel) and the decisions made on it alone: the timer interval, which item
// a click lands on, and where a candidate row is for outside tools.
//
// Records live in the slots of a PopupWindows, one per window, on the UI
// thread that created them; nothing else touches them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "candidate/src/panel_content.h"
#include "candidate/src/panel_layout.h"
#include "candidate/src/style.h"
#include "candidate/src/window_system.h"
#include "core/src/records/recent.h"
#include "ui/src/animated_window.h"
#include "ui/src/canvas.h"

namespace kiv::candidate {

// Called with what a click hit, after the window's state is released, so
// that it may show, refresh or hide the windows itself. Shared: the window
// keeps it until the next show or until it starts hiding.
using ClickCallback = std::shared_ptr<const std::function<void(const ui::ClickAction&)>>;

inline constexpr std::uint32_t kAnimatingMs = 10, kSlowMs = 31, kGifMs = 62;
// A full paint slower than this slows the animation to kSlowMs.
inline constexpr double kSlowPaintSeconds = 0.007;

struct CandidateWindow {
  ui::AnimatedWindow anim;  // phase, scene, transitions, placement, scale, theme
  WindowId handle = kNoWindow;
  // The drawing resources; none when they could not be made (the window is
  // then placed and timed but never painted).
  std::unique_ptr<ui::Canvas> canvas;
  ClickCallback on_click;
  std::uint32_t timer_ms = 0;  // 0: no timer
  bool module_pinned = false;
  StyleTag style = StyleTag::kGuided;   // of the last showing
  std::vector<std::string> shown_texts;  // the candidate texts last shown
  // The extras panel's.
  PanelScroll scroll;
  std::optional<PanelContent> content;
  core::Recent recent;
};

// The timer the window wants after a paint at `now`: 10 ms while anything
// moves (31 ms when full paints take over 7 ms), 31 ms while a mascot shows,
// 62 ms while a GIF is in view, else 0 (no timer).
std::uint32_t wanted_timer_interval(const ui::AnimatedWindow& w, double now);

// The clickable item under a point (window pixels) at `now`: items are tried
// from the last to the first, at their animated rectangles and inside their
// clips.
std::optional<ui::ClickAction> hit_test(const ui::AnimatedWindow& w, ui::PixelPoint point, double now);

// Where a click on the item that carries `action` lands, in window pixels:
// the centre of the last such item (the one drawn on top) at its animated
// rectangle, within its clip; none when no such item is shown. Tools that
// click by what they mean (kiv-sim's scripted clicks) hand this point to
// the window's own hit test.
std::optional<ui::PixelPoint> action_point(const ui::AnimatedWindow& w, const ui::ClickAction& action, double now);

// The centre of candidate row `row` in window pixels, packed as x in the low
// 16 bits and y in the next 16; -1 when the row is not shown.
std::int64_t row_centre(const ui::AnimatedWindow& w, std::uint64_t row, double now);
// x and y truncated to 32-bit integers (NaN as 0, saturating), then packed.
std::int64_t pack_point(double x, double y);

}  // namespace kiv::candidate
