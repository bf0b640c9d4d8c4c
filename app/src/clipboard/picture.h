// A picture handed to the clipboard and its two clipboard forms: a PNG and
// a packed CF_DIBV5 bitmap. Pure functions; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/src/base/result.h"
#include "ui/src/dib.h"

namespace kiv::app {

// Straight (not premultiplied) RGBA pixels, 4 bytes a pixel, rows from the
// top. The caller has checked that `pixels` holds width × height × 4 bytes.
struct RgbaImage {
  uint64_t width = 0;
  uint64_t height = 0;
  std::string_view pixels;
};

// The PNG encoding (libpng on Linux, the Windows Imaging Component on
// Windows): 8-bit RGBA. An empty picture, one too large for the format or
// a failure of the encoder is an error.
core::Result<std::string> png_from_rgba(const RgbaImage& image);

// The packed bitmap of CF_DIBV5: a 124-byte BITMAPV5HEADER (32 bits a
// pixel, BI_BITFIELDS with the masks of BGRA, the sRGB colour space, a
// positive height: rows from the bottom), then the pixels as BGRA with
// straight alpha; no colour table. An empty picture or a side beyond the
// header's signed 32 bits is an error.
core::Result<std::string> dibv5_from_rgba(const RgbaImage& image);

inline constexpr uint32_t kDibV5HeaderSize = ui::kDibV5HeaderSize;

}  // namespace kiv::app
