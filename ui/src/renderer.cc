#include "ui/src/renderer.h"

#include <algorithm>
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

ArcCentre arc_centre(PointF p0, PointF p1, float radius, bool clockwise) {
  const float dx = p1.x - p0.x, dy = p1.y - p0.y;
  const float chord = std::sqrt(dx * dx + dy * dy);
  const PointF mid{(p0.x + p1.x) / 2, (p0.y + p1.y) / 2};
  if (chord == 0) return {mid, 0};
  const float r = std::max(radius, chord / 2);
  const float h = std::sqrt(std::max(r * r - chord * chord / 4, 0.0f));
  // (-dy, dx) turns the chord a quarter clockwise on screen.
  const float nx = -dy / chord, ny = dx / chord;
  const float sign = clockwise ? 1.0f : -1.0f;
  return {{mid.x + sign * h * nx, mid.y + sign * h * ny}, r};
}

std::vector<CubicPiece> arc_as_cubics(PointF p0, PointF p1, float radius, bool clockwise) {
  const ArcCentre arc = arc_centre(p0, p1, radius, clockwise);
  if (arc.radius <= 0) return {};
  const double a0 = std::atan2(p0.y - arc.centre.y, p0.x - arc.centre.x);
  double sweep = std::atan2(p1.y - arc.centre.y, p1.x - arc.centre.x) - a0;
  // Clockwise on screen is the growing angle with y down; the small arc.
  if (clockwise && sweep < 0) sweep += 2 * std::numbers::pi;
  if (!clockwise && sweep > 0) sweep -= 2 * std::numbers::pi;
  const int pieces = std::max(1, int(std::ceil(std::abs(sweep) / (std::numbers::pi / 2) - 1e-4)));
  const double step = sweep / pieces;
  // The control points of a circular arc's cubic lie along the tangents at
  // 4/3 tan(step / 4) of the radius.
  const double k = 4.0 / 3.0 * std::tan(step / 4);
  const double r = arc.radius, cx = arc.centre.x, cy = arc.centre.y;
  std::vector<CubicPiece> out;
  double a = a0;
  for (int i = 0; i < pieces; ++i) {
    const double b = a + step;
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    CubicPiece piece;
    piece.c1 = {float(cx + r * (ca - k * sa)), float(cy + r * (sa + k * ca))};
    piece.c2 = {float(cx + r * (cb + k * sb)), float(cy + r * (sb - k * cb))};
    piece.end = i + 1 == pieces ? p1 : PointF{float(cx + r * cb), float(cy + r * sb)};
    out.push_back(piece);
    a = b;
  }
  return out;
}

}  // namespace kiv::ui
