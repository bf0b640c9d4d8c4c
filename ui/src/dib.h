// The packed bitmap of the clipboard's CF_DIBV5 format, shared by the
// companion's picture copy and the text service's sticker paste: a 124-byte
// BITMAPV5HEADER (32 bits a pixel, BI_BITFIELDS with the masks of BGRA, the
// sRGB colour space, perceptual intent, a positive height: rows from the
// bottom), then the pixels as BGRA with straight alpha; no colour table.
// Pure functions; any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/src/base/result.h"

namespace kiv::ui {

inline constexpr std::uint32_t kDibV5HeaderSize = 124;

// The byte order of the pixels handed in, 4 bytes a pixel, straight alpha,
// rows from the top.
enum class PixelOrder { kRgba, kBgra };

// The caller has checked that `pixels` holds width x height x 4 bytes. An
// empty picture or a side beyond the header's signed 32 bits is an error.
core::Result<std::string> dibv5_bitmap(std::uint64_t width, std::uint64_t height,
                                       std::string_view pixels, PixelOrder order);

// Premultiplied BGRA to straight BGRA: alpha 0 gives 0,0,0,0; else each
// colour c becomes min(255, (c x 255 + a / 2) / a).
std::vector<std::uint8_t> unpremultiply_bgra(std::span<const std::uint8_t> pixels);

}  // namespace kiv::ui
