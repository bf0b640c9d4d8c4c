// The Windows renderer: Direct2D drawing into the window's DIB section
// through a DC render target (B8G8R8A8, premultiplied alpha), or, offscreen,
// into a WIC bitmap through a software render target (the mascot of the
// software pass). Text is DWriteTextEngine layouts, drawn with colour fonts
// enabled. UI thread only; each renderer owns its surface.
#pragma once

#include <d2d1.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <memory>
#include <vector>

#include "ui/src/renderer.h"
#include "ui/src/win32/dib_surface.h"

namespace kiv::ui {

class D2DRenderer final : public Renderer {
 public:
  // A renderer for a window's surface; none when Direct2D is not available.
  static std::unique_ptr<D2DRenderer> create_for_window();
  ~D2DRenderer() override = default;

  bool begin_frame(std::int32_t width, std::int32_t height, float scale) override;
  bool end_frame() override;
  PixelView pixels() override;
  void set_transform(const Affine& transform) override;
  void push_clip(const RectF& rect) override;
  void pop_clip() override;
  void fill_rounded_rect(const RectF& rect, float radius, const Color& color) override;
  void stroke_rounded_rect(const RectF& rect, float radius, const Color& color,
                           float width) override;
  void fill_path(const Path& path, const Color& color) override;
  void stroke_path(const Path& path, const Color& color, float width) override;
  void fill_ellipse(PointF centre, float rx, float ry, const Color& color) override;
  void stroke_ellipse(PointF centre, float rx, float ry, const Color& color,
                      float width) override;
  void draw_text(const TextLayout& layout, PointF origin, const Color& color) override;
  BitmapRef create_bitmap(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                          float scale) override;
  void draw_bitmap(const Bitmap& bitmap, const RectF& dest, float opacity) override;
  std::unique_ptr<Renderer> create_offscreen() override;

  // The window's surface, for presenting it.
  const DibSurface& surface() const { return surface_; }

 private:
  D2DRenderer() = default;
  ID2D1SolidColorBrush* brush(const Color& color);
  Microsoft::WRL::ComPtr<ID2D1PathGeometry> geometry(const Path& path, bool filled);
  bool begin_offscreen(std::int32_t width, std::int32_t height, float scale);

  bool offscreen_ = false;
  Microsoft::WRL::ComPtr<ID2D1Factory> factory_;
  Microsoft::WRL::ComPtr<ID2D1StrokeStyle> round_stroke_;
  // Window: a DC target bound to the DIB at each frame.
  Microsoft::WRL::ComPtr<ID2D1DCRenderTarget> dc_target_;
  DibSurface surface_;
  // Offscreen: a WIC bitmap and its software target; pixels copied out.
  Microsoft::WRL::ComPtr<IWICImagingFactory> wic_;
  Microsoft::WRL::ComPtr<IWICBitmap> wic_bitmap_;
  Microsoft::WRL::ComPtr<ID2D1RenderTarget> wic_target_;
  std::vector<std::uint8_t> copied_;
  std::int32_t width_ = 0, height_ = 0;

  ID2D1RenderTarget* target_ = nullptr;  // the one drawing now
  Microsoft::WRL::ComPtr<ID2D1SolidColorBrush> brush_;
  float scale_ = 0;
  Affine transform_;
  int clips_ = 0;
};

}  // namespace kiv::ui
