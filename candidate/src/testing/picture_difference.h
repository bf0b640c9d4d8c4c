// For the tests of pictures: how far two pictures of one size lie apart,
// channel by channel (premultiplied B, G, R and A): the mean difference in
// levels of 255 and the share of pixels that differ by more than `far`
// levels in some channel; and how much of one picture's detail (text,
// emoji, edges) the other has where the first has it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "ui/src/image.h"

namespace kiv::candidate::testing {

struct PictureDifference {
  double mean = 0;        // levels, over every channel of every pixel
  double far_share = 0;   // 0 to 1
};

inline PictureDifference picture_difference(const ui::ImageFrame& a, const ui::ImageFrame& b, int far = 48) {
  PictureDifference d;
  if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size() || a.pixels.empty()) {
    return {255, 1};
  }
  std::uint64_t sum = 0;
  size_t far_pixels = 0;
  for (size_t i = 0; i < a.pixels.size(); i += 4) {
    int largest = 0;
    for (size_t c = 0; c < 4; ++c) {
      const int diff = std::abs(int(a.pixels[i + c]) - int(b.pixels[i + c]));
      sum += std::uint64_t(diff);
      largest = std::max(largest, diff);
    }
    far_pixels += largest > far;
  }
  d.mean = double(sum) / double(a.pixels.size());
  d.far_share = double(far_pixels) / double(a.pixels.size() / 4);
  return d;
}

// `frame` stretched or shrunk to width x height by nearest pixels: a
// picture whose window came out a little wider or narrower laid over its
// twin edge to edge.
inline ui::ImageFrame nearest_resized(const ui::ImageFrame& frame, std::uint32_t width, std::uint32_t height) {
  ui::ImageFrame out{width, height, std::vector<std::uint8_t>(size_t(width) * height * 4)};
  if (frame.width == 0 || frame.height == 0) return out;
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint32_t sy = std::min(frame.height - 1, std::uint32_t(std::uint64_t(y) * frame.height / height));
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint32_t sx = std::min(frame.width - 1, std::uint32_t(std::uint64_t(x) * frame.width / width));
      std::copy_n(frame.pixels.data() + (size_t(sy) * frame.width + sx) * 4, 4,
                  out.pixels.data() + (size_t(y) * width + x) * 4);
    }
  }
  return out;
}

namespace detail {
// Whether the pixel at (x, y) differs from a neighbour by more than
// `edge` levels in some channel: ink, or the edge of a shape.
inline bool detailed(const ui::ImageFrame& f, std::uint32_t x, std::uint32_t y, int edge) {
  const std::uint8_t* p = f.pixels.data() + (size_t(y) * f.width + x) * 4;
  const auto differs = [&](std::uint32_t nx, std::uint32_t ny) {
    const std::uint8_t* q = f.pixels.data() + (size_t(ny) * f.width + nx) * 4;
    for (int c = 0; c < 4; ++c) {
      if (std::abs(int(p[c]) - int(q[c])) > edge) return true;
    }
    return false;
  };
  return (x + 1 < f.width && differs(x + 1, y)) || (y + 1 < f.height && differs(x, y + 1)) ||
         (x > 0 && differs(x - 1, y)) || (y > 0 && differs(x, y - 1));
}
}  // namespace detail

// The share of `reference`'s detailed pixels (ones that differ from a
// neighbour by more than `edge` levels) that are detailed in `picture` too,
// 0 to 1, or 1 when `reference` has none: at a coarse grain, whether text
// and pictures were drawn where the reference drew them. Pictures of one
// size.
inline double detail_kept(const ui::ImageFrame& reference, const ui::ImageFrame& picture, int edge = 24) {
  if (reference.width != picture.width || reference.height != picture.height) return 0;
  size_t in_reference = 0, kept = 0;
  for (std::uint32_t y = 0; y < reference.height; ++y) {
    for (std::uint32_t x = 0; x < reference.width; ++x) {
      if (!detail::detailed(reference, x, y, edge)) continue;
      ++in_reference;
      kept += detail::detailed(picture, x, y, edge);
    }
  }
  return in_reference == 0 ? 1.0 : double(kept) / double(in_reference);
}

}  // namespace kiv::candidate::testing
