// PNG encoding by the Windows Imaging Component's encoder into a stream on
// global memory, for the drawing's pictures (ui::png_bytes) and the
// companion's clipboard. Any thread: COM is joined for the call when the
// thread has not done so (an apartment of another kind is used as it is).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/src/base/result.h"

namespace kiv::ui {

enum class ChannelOrder { kBgra, kRgba };

// Straight (not premultiplied) 32-bit pixels, 4 bytes a pixel in `order`,
// rows from the top, as an 8-bit RGBA PNG. The caller has checked that
// `pixels` holds width x height x 4 bytes. An empty picture, one too large
// for the encoder or its failure is an error.
core::Result<std::string> wic_png(std::span<const std::uint8_t> pixels, std::uint64_t width,
                                  std::uint64_t height, ChannelOrder order);

}  // namespace kiv::ui
