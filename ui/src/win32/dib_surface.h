// The memory surface of a layered pop-up window: a 32-bit top-down DIB
// section selected into a memory device context, whose bytes are the
// premultiplied BGRA pixels the renderer, the software pass and the shadow
// share; and the presenter that hands it to the system. UI thread only.
#pragma once

#include <windows.h>

#include <cstdint>

#include "ui/src/presenter.h"
#include "ui/src/renderer.h"

namespace kiv::ui {

class DibSurface {
 public:
  DibSurface() = default;
  ~DibSurface() { release(); }
  DibSurface(const DibSurface&) = delete;
  DibSurface& operator=(const DibSurface&) = delete;

  // Keeps the DIB when it already has this size; false when none can be made.
  bool ensure(std::int32_t width, std::int32_t height);
  void release();
  bool exists() const { return bitmap_ != nullptr; }
  HDC dc() const { return dc_; }
  PixelView pixels() const;

 private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_bitmap_ = nullptr;
  void* bits_ = nullptr;
  std::int32_t width_ = 0, height_ = 0;
};

// UpdateLayeredWindow with the surface at `position` under a constant alpha;
// failures are ignored.
void present_layered(const DibSurface& surface, HWND window, PixelPoint position,
                     std::uint8_t alpha);

class LayeredPresenter final : public Presenter {
 public:
  LayeredPresenter(HWND window, const DibSurface& surface) : window_(window), surface_(surface) {}
  void present(const PixelView&, PixelPoint position, std::uint8_t alpha) override {
    present_layered(surface_, window_, position, alpha);
  }

 private:
  HWND window_;
  const DibSurface& surface_;
};

}  // namespace kiv::ui
