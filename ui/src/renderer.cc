#include "ui/src/renderer.h"

#include <cmath>
#include <numbers>

namespace kiv::ui {

Affine Affine::rotation(float degrees, PointF centre) {
  const double radians = double(degrees) * std::numbers::pi / 180.0;
  const float cs = float(std::cos(radians));
  const float sn = float(std::sin(radians));
  // Translate the centre to the origin, rotate, translate back.
  return {cs, sn, -sn, cs, centre.x - cs * centre.x + sn * centre.y,
          centre.y - sn * centre.x - cs * centre.y};
}

Affine Affine::then(const Affine& n) const {
  return {a * n.a + b * n.c, a * n.b + b * n.d, c * n.a + d * n.c,
          c * n.b + d * n.d, e * n.a + f * n.c + n.e, e * n.b + f * n.d + n.f};
}

}  // namespace kiv::ui
