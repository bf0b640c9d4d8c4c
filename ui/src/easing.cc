/*
 * Inverts the curve's x polynomial for the Bézier parameter, then evaluates y there, which needs
 * x1 and x2 within [0, 1] so that x never falls.
 */
#include "ui/src/easing.h"

#include <cmath>

namespace kiv::ui {

float ease(const Easing& curve, double input) {
  float u = std::isnan(input) ? 0.0f : float(input < 0 ? 0 : input > 1 ? 1 : input);
  // Returns both ends exactly, where bisection only comes close.
  if (u == 0.0f || u >= 0.99999997f) return u;
  const auto bezier = [](float s, float p1, float p2) {
    const float t = 1.0f - s;
    return s * s * s + 3.0f * s * s * t * p2 + 3.0f * s * t * t * p1;
  };
  float lo = 0.0f, hi = 1.0f;
  for (int step = 0; step < 24; ++step) {
    const float s = (lo + hi) * 0.5f;
    if (u > bezier(s, curve.x1, curve.x2)) {
      lo = s;
    } else {
      hi = s;
    }
  }
  return bezier((lo + hi) * 0.5f, curve.y1, curve.y2);
}

}  // namespace kiv::ui
