// Plain values of the pop-up windows' geometry and colour. Lengths are DIPs
// (1/96 inch) as 32-bit floats unless a type says pixels; colours are
// straight (not premultiplied) RGBA floats in 0..1.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace kiv::ui {

struct Color {
  float r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const Color&, const Color&) = default;
};

// #RRGGBB with the given alpha.
constexpr Color rgb_hex(std::uint32_t rgb, float alpha = 1.0f) {
  return {float((rgb >> 16) & 0xFF) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f,
          float(rgb & 0xFF) / 255.0f, alpha};
}

// Channel by channel from a (p = 0) to b (p = 1).
inline Color lerp(const Color& a, const Color& b, float p) {
  return {a.r + (b.r - a.r) * p, a.g + (b.g - a.g) * p, a.b + (b.b - a.b) * p,
          a.a + (b.a - a.a) * p};
}

inline Color with_alpha_times(Color c, float factor) {
  c.a *= factor;
  return c;
}

struct PointF {
  float x = 0, y = 0;
  friend bool operator==(const PointF&, const PointF&) = default;
};

struct RectF {
  float x = 0, y = 0, w = 0, h = 0;
  float right() const { return x + w; }
  float bottom() const { return y + h; }
  RectF moved(float dx, float dy) const { return {x + dx, y + dy, w, h}; }
  friend bool operator==(const RectF&, const RectF&) = default;
};

struct SizeF {
  float w = 0, h = 0;
  friend bool operator==(const SizeF&, const SizeF&) = default;
};

// Integer pixels, e.g. screen positions, window sizes and damaged rectangles.
struct PixelPoint {
  std::int32_t x = 0, y = 0;
  friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

struct PixelSize {
  std::int32_t width = 0, height = 0;
  friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

struct PixelRect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool empty() const { return right <= left || bottom <= top; }
  std::int64_t area() const { return empty() ? 0 : std::int64_t(right - left) * (bottom - top); }
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// Strict overlap on both axes.
inline bool overlaps(const PixelRect& a, const PixelRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

inline PixelRect intersect(const PixelRect& a, const PixelRect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

// Appends `r` to a list of rectangles, first grown to the union with every
// one it overlaps, which leave the list.
inline void add_merged(std::vector<PixelRect>& list, PixelRect r) {
  for (auto it = list.begin(); it != list.end();) {
    if (overlaps(r, *it)) {
      r = {std::min(r.left, it->left), std::min(r.top, it->top), std::max(r.right, it->right),
           std::max(r.bottom, it->bottom)};
      list.erase(it);
      it = list.begin();
    } else {
      ++it;
    }
  }
  list.push_back(r);
}

// A value as a 32-bit integer: NaN gives 0, values beyond the range saturate.
// Non-finite values never reach the window system.
inline std::int32_t saturate_i32(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return std::int32_t(v);
}

// a + b without wrapping: the sum saturated to the 32-bit range.
inline std::int32_t add_saturated(std::int32_t a, std::int64_t b) {
  return saturate_i32(double(a) + double(b));
}

// Rounds to the nearest integer, halves away from zero, then saturates.
inline std::int32_t round_i32(double v) { return saturate_i32(std::round(v)); }

}  // namespace kiv::ui
