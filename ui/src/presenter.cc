/*
 * Copies each presented frame with its position and alpha, so it can be read back as drawn or with
 * that alpha multiplied in.
 */
#include "ui/src/presenter.h"

#include <cstring>

namespace kiv::ui {

void LastFramePresenter::present(const PixelView& pixels, PixelPoint position,
                                 std::uint8_t alpha) {
  ++count_;
  position_ = position;
  alpha_ = alpha;
  frame_.width = std::uint32_t(pixels.empty() ? 0 : pixels.width);
  frame_.height = std::uint32_t(pixels.empty() ? 0 : pixels.height);
  frame_.pixels.resize(size_t(frame_.width) * frame_.height * 4);
  if (!frame_.pixels.empty()) std::memcpy(frame_.pixels.data(), pixels.data, frame_.pixels.size());
}

ImageFrame LastFramePresenter::composed() const {
  ImageFrame out = frame_;
  // Adding 127 rounds to nearest: byte 255 under alpha 128 gives 32767 / 255 = 128.
  for (auto& byte : out.pixels) byte = std::uint8_t((byte * alpha_ + 127) / 255);
  return out;
}

}  // namespace kiv::ui
