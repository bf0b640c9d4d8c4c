/*
 * Writes a picture as a little-endian header followed by its pixel rows, and separately undoes
 * alpha premultiplication. The two functions share no state, but premultiplied pixels must pass
 * through unpremultiply_bgra first, because dibv5_bitmap only reorders bytes and never changes
 * their values. The header has no named fields: the order of the appends is its layout.
 */
#include "ui/src/dib.h"

#include <algorithm>
#include <limits>

#include "core/src/base/le_bytes.h"

namespace kiv::ui {

namespace {

constexpr std::uint32_t kBiBitfields = 3;
constexpr std::uint32_t kLcsSrgb = 0x73524742;  // 'sRGB'
constexpr std::uint32_t kLcsGmImages = 4;       // perceptual rendering

void append_u16_le(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(std::uint8_t(v));
  out.push_back(std::uint8_t(v >> 8));
}

}  // namespace

core::Result<std::string> dibv5_bitmap(std::uint64_t width64, std::uint64_t height64,
                                       std::string_view pixels, PixelOrder order) {
  constexpr std::uint64_t kMaxSide = std::numeric_limits<std::int32_t>::max();
  // The sides are tested before the product, so the 64-bit multiplication cannot wrap. The area
  // limit of 1,073,741,823 pixels keeps image_size within 32 bits.
  if (width64 == 0 || height64 == 0 || width64 > kMaxSide || height64 > kMaxSide ||
      width64 * height64 > std::numeric_limits<std::uint32_t>::max() / 4) {
    return core::Error::invalid("the picture has no size a bitmap can hold");
  }
  const auto width = static_cast<std::uint32_t>(width64);
  const auto height = static_cast<std::uint32_t>(height64);
  const std::uint32_t image_size = width * height * 4;

  std::vector<std::uint8_t> out;
  out.reserve(kDibV5HeaderSize + image_size);
  core::append_u32_le(out, kDibV5HeaderSize);
  core::append_u32_le(out, width);
  core::append_u32_le(out, height);  // positive: bottom-up rows
  append_u16_le(out, 1);             // planes
  append_u16_le(out, 32);            // bits a pixel
  core::append_u32_le(out, kBiBitfields);
  core::append_u32_le(out, image_size);
  core::append_u32_le(out, 0);  // pixels per metre, across
  core::append_u32_le(out, 0);  // and down
  core::append_u32_le(out, 0);  // colours used
  core::append_u32_le(out, 0);  // colours important
  core::append_u32_le(out, 0x00FF0000);  // red mask
  core::append_u32_le(out, 0x0000FF00);  // green
  core::append_u32_le(out, 0x000000FF);  // blue
  core::append_u32_le(out, 0xFF000000);  // alpha
  core::append_u32_le(out, kLcsSrgb);
  // These 48 zero bytes take the header from 60 to 108 bytes; the four fields after them complete
  // the 124.
  out.resize(out.size() + 36 + 12, 0);  // end points and gammas: unused with sRGB
  core::append_u32_le(out, kLcsGmImages);
  core::append_u32_le(out, 0);  // profile data
  core::append_u32_le(out, 0);  // profile size
  core::append_u32_le(out, 0);  // reserved

  const auto* p0 = reinterpret_cast<const std::uint8_t*>(pixels.data());
  const size_t stride = size_t(width) * 4;
  const bool rgba = order == PixelOrder::kRgba;
  // Testing before decrementing lets the unsigned counter end at row 0: height 3 visits 2, 1, 0.
  for (std::uint32_t row = height; row-- > 0;) {
    const std::uint8_t* p = p0 + row * stride;
    for (std::uint32_t x = 0; x < width; ++x, p += 4) {
      out.push_back(rgba ? p[2] : p[0]);
      out.push_back(p[1]);
      out.push_back(rgba ? p[0] : p[2]);
      out.push_back(p[3]);
    }
  }
  return std::string(out.begin(), out.end());
}

std::vector<std::uint8_t> unpremultiply_bgra(std::span<const std::uint8_t> pixels) {
  std::vector<std::uint8_t> out(pixels.begin(), pixels.end());
  for (size_t i = 0; i + 3 < out.size(); i += 4) {
    const std::uint32_t a = out[i + 3];
    for (size_t c = 0; c < 3; ++c) {
      // Adding a / 2 rounds to nearest: colour 64 under alpha 128 gives (16320 + 64) / 128 = 128.
      // A colour above its alpha needs the cap: 200 under 100 gives 510.
      out[i + c] = a == 0 ? 0 : std::uint8_t(std::min<std::uint32_t>(255, (out[i + c] * 255u + a / 2) / a));
    }
  }
  return out;
}

}  // namespace kiv::ui
