/*
 * Keeps one GDI bitmap at a time and hands its pixels to a layered window. ensure() must succeed
 * before dc() and pixels() give anything to draw on. A change of size destroys the bitmap and
 * makes another, so handles and views taken earlier end with it. present_layered() has the system
 * read the same memory through the device context.
 */
#include "ui/src/win32/dib_surface.h"

namespace kiv::ui {

bool DibSurface::ensure(std::int32_t width, std::int32_t height) {
  if (bitmap_ && width == width_ && height == height_) return true;
  // The old surface goes before the new size is checked, so a false return leaves no surface at
  // all.
  release();
  if (width <= 0 || height <= 0) return false;
  dc_ = CreateCompatibleDC(nullptr);
  if (!dc_) return false;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // rows top to bottom
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap || !bits) {
    if (bitmap) DeleteObject(bitmap);
    DeleteDC(dc_);
    dc_ = nullptr;
    return false;
  }
  old_bitmap_ = SelectObject(dc_, bitmap);
  bitmap_ = bitmap;
  bits_ = bits;
  width_ = width;
  height_ = height;
  return true;
}

void DibSurface::release() {
  // A bitmap still selected into a context cannot be deleted, so the context's first one goes back
  // in.
  if (dc_ && old_bitmap_) SelectObject(dc_, old_bitmap_);
  if (bitmap_) DeleteObject(bitmap_);
  if (dc_) DeleteDC(dc_);
  dc_ = nullptr;
  bitmap_ = nullptr;
  old_bitmap_ = nullptr;
  bits_ = nullptr;
  width_ = height_ = 0;
}

PixelView DibSurface::pixels() const {
  if (!bitmap_) return {};
  return {static_cast<std::uint8_t*>(bits_), width_, height_};
}

void present_layered(const DibSurface& surface, HWND window, PixelPoint position,
                     std::uint8_t alpha) {
  if (!surface.exists()) return;
  const PixelView px = surface.pixels();
  POINT at{position.x, position.y};
  SIZE size{px.width, px.height};
  POINT source{0, 0};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
  UpdateLayeredWindow(window, nullptr, &at, &size, surface.dc(), &source, 0, &blend, ULW_ALPHA);
}

}  // namespace kiv::ui
