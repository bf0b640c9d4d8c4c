// Where the pop-up windows go: the DPI scale, the candidate window's
// clearance from the caret and its side, the extras panel's side, the
// monitor nearest to a point, and the theme. Plain functions of values.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "candidate/src/style.h"
#include "ui/src/geometry.h"

namespace kiv::candidate {

// max(dpi, 96) / 96: a screen below 96 dpi draws at scale 1.
float dpi_scale(std::uint32_t dpi);

// The DIPs between the candidate content and the caret: a fifth of the
// caret's height, at least 6 (also for an empty, inverted or non-finite
// caret).
float caret_clearance(const ui::PixelRect& caret, float scale);

// How far right of the window's left edge the style's first text column
// starts, margin included.
float text_column_offset(StyleTag style, float F);

struct SideInputs {
  ui::PixelRect caret;
  ui::PixelRect work_area;
  float scale = 1;
  float content_height = 0;  // DIPs, without the margins
  bool shown = false;        // visible and not fading out
  bool below = true;         // the side it shows on now
};

// True when the candidate window goes above the caret: it stays above
// while shown there and it fits, moves above when it does not fit below
// but fits above, and otherwise stays below even when it does not fit.
bool place_above(const SideInputs& in);

// A fresh show (rather than an animation from what is on screen) unless the
// window is shown in the same style, theme and side.
bool needs_fresh_show(bool shown, StyleTag old_style, StyleTag style, bool old_dark, bool dark,
                      bool old_below, bool below);

// The extras panel's side for a panel `height` DIPs high with the given
// room below and above the anchor.
bool panel_goes_below(float space_below, float space_above, float height, bool currently_below,
                      bool forced);
// The grid height limit for a panel `height` DIPs high, whose grid is
// `grid_height` of it, in `space` DIPs: the grid gives up what does not
// fit, but keeps `least_grid` (one row of cells) and never less than 60.
float panel_grid_limit(float space, float height, float grid_height, float least_grid);

// "dark" and "light" by exact bytes; any other name follows the system.
bool theme_is_dark(std::string_view name, const std::function<bool()>& system_dark);

struct Monitor {
  ui::PixelRect bounds;
  ui::PixelRect work_area;
  std::uint32_t dpi = 96;
};

// The monitor that contains the point, else the one nearest to it; 0 for
// an empty list.
size_t nearest_monitor(std::span<const Monitor> monitors, ui::PixelPoint point);

}  // namespace kiv::candidate
