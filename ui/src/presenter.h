// Where finished frames go. On Windows the layered-window presenter hands
// the surface to the system; LastFramePresenter keeps a copy of the last
// frame for tests and for writing snapshots.
#pragma once

#include <cstdint>

#include "ui/src/geometry.h"
#include "ui/src/image.h"
#include "ui/src/renderer.h"

namespace kiv::ui {

class Presenter {
 public:
  virtual ~Presenter() = default;
  // Shows the surface's pixels with the window's top-left at `position`
  // (screen pixels), under a constant alpha applied on top of the pixels'.
  virtual void present(const PixelView& pixels, PixelPoint position, std::uint8_t alpha) = 0;
};

class LastFramePresenter final : public Presenter {
 public:
  void present(const PixelView& pixels, PixelPoint position, std::uint8_t alpha) override;

  const ImageFrame& frame() const { return frame_; }
  PixelPoint position() const { return position_; }
  std::uint8_t alpha() const { return alpha_; }
  int count() const { return count_; }
  // The frame as it looks on screen: every byte scaled by the constant alpha.
  ImageFrame composed() const;

 private:
  ImageFrame frame_;
  PixelPoint position_;
  std::uint8_t alpha_ = 0;
  int count_ = 0;
};

}  // namespace kiv::ui
