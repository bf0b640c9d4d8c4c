// The drop shadow as the windows drew it before the blur moved to 16-bit
// integers: three float running-sum box blurs each way over the whole
// surface and the shadow laid under in floats. Tests hold the shadow of
// ui/src/shadow.h to it: the pictures may differ by at most 2 levels of
// 255, and in the alpha of shadow pixels only.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/src/renderer.h"

namespace kiv::ui::testing {

// One running-sum box blur of radius r along rows or columns; values
// outside count as 0.
void reference_box_blur(const float* source, float* target, std::int32_t width, std::int32_t height,
                        std::int32_t radius, bool horizontal);

// The shadow of the whole surface under its content, `radius` in pixels.
void reference_drop_shadow(const PixelView& pixels, std::int32_t radius, std::int32_t offset,
                           float opacity);

// The largest difference of two surfaces of the same size, and whether
// only alpha bytes of pixels that are not opaque in `content` differ.
struct ShadowDifference {
  int largest = 0;
  bool only_shadow_alpha = true;
};
ShadowDifference shadow_difference(const std::vector<std::uint8_t>& content,
                                   const std::vector<std::uint8_t>& a,
                                   const std::vector<std::uint8_t>& b);

}  // namespace kiv::ui::testing
