#include "app/src/clipboard/picture.h"

#include <limits>
#include <vector>

#include "core/src/base/le_bytes.h"

namespace kiv::app {

namespace {

constexpr uint32_t kBiBitfields = 3;
constexpr uint32_t kLcsSrgb = 0x73524742;  // 'sRGB'
constexpr uint32_t kLcsGmImages = 4;       // perceptual rendering

void append_u16_le(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

}  // namespace

core::Result<std::string> dibv5_from_rgba(const RgbaImage& image) {
  constexpr uint64_t kMaxSide = std::numeric_limits<int32_t>::max();
  if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide ||
      image.width * image.height > std::numeric_limits<uint32_t>::max() / 4) {
    return core::Error::invalid("the picture has no size a bitmap can hold");
  }
  const auto width = static_cast<uint32_t>(image.width);
  const auto height = static_cast<uint32_t>(image.height);
  const uint32_t image_size = width * height * 4;

  std::vector<uint8_t> out;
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
  out.resize(out.size() + 36 + 12, 0);  // end points and gammas: unused with sRGB
  core::append_u32_le(out, kLcsGmImages);
  core::append_u32_le(out, 0);  // profile data
  core::append_u32_le(out, 0);  // profile size
  core::append_u32_le(out, 0);  // reserved

  const auto* pixels = reinterpret_cast<const uint8_t*>(image.pixels.data());
  const size_t stride = size_t(width) * 4;
  for (uint32_t row = height; row-- > 0;) {
    const uint8_t* p = pixels + row * stride;
    for (uint32_t x = 0; x < width; ++x, p += 4) {
      out.push_back(p[2]);
      out.push_back(p[1]);
      out.push_back(p[0]);
      out.push_back(p[3]);
    }
  }
  return std::string(out.begin(), out.end());
}

}  // namespace kiv::app
