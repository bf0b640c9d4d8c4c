// Points, sizes and rectangles in whole pixels, and the one rule by which a
// float becomes a pixel count. Every conversion truncates toward zero,
// saturates at the limits of the 32-bit range and maps NaN to 0, so no
// value of a key width or a display scale can make a cast undefined; sums
// are formed in 64 bits and saturated for the same reason.
#pragma once

#include <cstdint>

namespace kiv::osk {

struct Point {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  int32_t width = 0;
  int32_t height = 0;
  bool operator==(const Size&) const = default;
};

// Half-open, as a Windows RECT: it covers left <= x < right, top <= y < bottom.
struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  bool operator==(const Rect&) const = default;
};

int32_t saturate_to_int32(int64_t v);

// Truncates toward zero; NaN gives 0, and values beyond the 32-bit range
// give its limits.
int32_t truncate_to_int32(float v);

// a + b without wrapping.
inline int32_t add_saturated(int32_t a, int64_t b) { return saturate_to_int32(int64_t{a} + b); }

// A logical value (a pixel at 96 dots per inch) in device pixels: v times
// `scale` in single precision, truncated. 815 at 1.5 gives 1222, 11 at 1.25
// gives 13.
inline int32_t device_value(int32_t v, float scale) {
  return truncate_to_int32(static_cast<float>(v) * scale);
}

// Device pixels per logical pixel for a dots-per-inch value: 96 gives 1.0,
// 120 gives 1.25, 144 gives 1.5. No limit is applied.
inline float scale_from_dpi(uint32_t dpi) { return static_cast<float>(dpi) / 96.0f; }

// All four edges as device values.
Rect device_rect(const Rect& logical, float scale);

}  // namespace kiv::osk
