/*
 * Computes scales, distances and sides from its arguments alone and keeps no state. Rectangles are
 * in pixels, while clearances, room and content heights are in DIPs, so the scale must be the one
 * that goes with the rectangle. Both side choices take the current side into account, which keeps
 * a window from flipping while it still fits where it is.
 */
#include "candidate/src/placement.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kiv::candidate {

float dpi_scale(std::uint32_t dpi) { return float(std::max<std::uint32_t>(dpi, 96)) / 96.0f; }

float caret_clearance(const ui::PixelRect& caret, float scale) {
  // Widened to 64 bits because bottom - top could overflow; a zero scale gives infinity or NaN,
  // which the next check catches.
  const double h = double(std::max<std::int64_t>(std::int64_t(caret.bottom) - caret.top, 0)) / scale;
  if (!std::isfinite(h)) return 6;
  return float(std::max(0.2 * h, 6.0));
}

float text_column_offset(StyleTag style, float F) { return style_anchor(style, F) + 14; }

bool place_above(const SideInputs& in) {
  // P is the window's height in pixels with 14 DIPs of margin above and below; g is how far its
  // edge overlaps the caret to leave just the clearance. A 20 pixel caret at scale 1 gives g = 14
  // - 6 = 8.
  const double P = double(in.scale) * (double(in.content_height) + 28);
  const double g = (14.0 - caret_clearance(in.caret, in.scale)) * in.scale;
  const bool wanted = (in.shown && !in.below) || double(in.caret.bottom) - g + P > in.work_area.bottom;
  return wanted && double(in.caret.top) + g - P >= in.work_area.top;
}

bool needs_fresh_show(bool shown, StyleTag old_style, StyleTag style, bool old_dark, bool dark,
                      bool old_below, bool below) {
  return !(shown && old_style == style && old_dark == dark && old_below == below);
}

bool panel_goes_below(float space_below, float space_above, float height, bool currently_below,
                      bool forced) {
  const bool fits_below = space_below >= height, fits_above = space_above >= height;
  if (!fits_below && !fits_above) return space_below >= space_above;
  if (!currently_below && !forced) return !fits_above;
  return fits_below;
}

float panel_grid_limit(float space, float height, float grid_height, float least_grid) {
  return std::max({grid_height - (height - space), least_grid, 60.0f});
}

bool theme_is_dark(std::string_view name, const std::function<bool()>& system_dark) {
  if (name == "dark") return true;
  if (name == "light") return false;
  return system_dark && system_dark();
}

size_t nearest_monitor(std::span<const Monitor> monitors, ui::PixelPoint p) {
  size_t best = 0;
  double best_distance = std::numeric_limits<double>::infinity();
  for (size_t i = 0; i < monitors.size(); ++i) {
    const ui::PixelRect& r = monitors[i].bounds;
    // The right and bottom edges lie outside the rectangle, hence the + 1: a point at x = right is
    // one pixel away.
    const double dx = p.x < r.left ? double(r.left) - p.x : (p.x >= r.right ? double(p.x) - r.right + 1 : 0);
    const double dy = p.y < r.top ? double(r.top) - p.y : (p.y >= r.bottom ? double(p.y) - r.bottom + 1 : 0);
    const double d = dx * dx + dy * dy;
    if (d < best_distance) {
      best_distance = d;
      best = i;
    }
  }
  return best;
}

}  // namespace kiv::candidate
