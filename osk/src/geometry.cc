/*
 * Clamps numbers to the 32-bit range before casting and scales rectangles edge by edge.
 */
#include "osk/src/geometry.h"

#include <cmath>
#include <limits>

namespace kiv::osk {

int32_t saturate_to_int32(int64_t v) {
  constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v < kMin ? kMin : v > kMax ? kMax : v);
}

int32_t truncate_to_int32(float v) {
  // NaN fails both comparisons below and would reach the cast, which is undefined for it.
  if (std::isnan(v)) return 0;
  // 2^31 is exact in a float; the largest float below it is 2147483520.
  if (v >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
  if (v < -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// Edges are truncated separately, so equal gaps can differ by a pixel: at 1.25, 50 to 55 becomes
// 62 to 68, but 91 to 96 becomes 113 to 120.
Rect device_rect(const Rect& logical, float scale) {
  return {device_value(logical.left, scale), device_value(logical.top, scale),
          device_value(logical.right, scale), device_value(logical.bottom, scale)};
}

}  // namespace kiv::osk
