// For tests: the bytes of one pixel of a renderer's surface (premultiplied
// B, G, R, A).
#pragma once

#include <cstdint>
#include <vector>

#include "ui/src/renderer.h"

namespace kiv::ui::testing {

inline std::vector<std::uint8_t> pixel(Renderer& r, std::int32_t x, std::int32_t y) {
  const PixelView px = r.pixels();
  const std::uint8_t* p = px.row(y) + size_t(x) * 4;
  return {p, p + 4};
}

}  // namespace kiv::ui::testing
