/*
 * Converts the work area to the browser's pixels, then shrinks and centres the window there.
 */
#include "app/src/window/window_place.h"

#include <algorithm>
#include <cmath>

namespace kiv::app {

std::optional<WindowBounds> centred_window(const WorkArea& work, double width, double height) {
  // Written as a negation so that a NaN scale is refused too.
  if (work.width <= 0 || work.height <= 0 || !(work.scale > 0)) return std::nullopt;
  const double area_width = work.width / work.scale, area_height = work.height / work.scale;
  const double w = std::min(width, area_width), h = std::min(height, area_height);
  WindowBounds bounds;
  bounds.width = std::lround(w);
  bounds.height = std::lround(h);
  // A 2880 by 1620 area at scale 1.5 becomes 1920 by 1080; a 1080-wide window starts 420 in.
  bounds.x = std::lround(work.x / work.scale + (area_width - w) / 2);
  bounds.y = std::lround(work.y / work.scale + (area_height - h) / 2);
  return bounds;
}

}  // namespace kiv::app
