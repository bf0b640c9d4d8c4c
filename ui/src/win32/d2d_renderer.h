// The Windows renderer: Direct2D drawing into the window's DIB section
// through a DC render target (B8G8R8A8, premultiplied alpha), or, offscreen,
// into a WIC bitmap through a software render target (the mascot of the
// software pass). Text is DWriteTextEngine layouts, drawn with colour fonts
// enabled. One thread at a time; each renderer owns its target and surface
// while it lives, and gives them back to its D2DDrawing when it goes.
#pragma once

#include <d2d1.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "ui/src/renderer.h"
#include "ui/src/win32/dib_surface.h"

namespace kiv::ui {

class D2DRenderer;

// What the Direct2D renderers of a composition root share, so that a new
// window finds ready what an earlier one made: one factory, the round
// stroke, the imaging factory, and the render targets that renderers give
// back when they go, each with its surface. A render target is the costly
// part of a new window: it holds a Direct3D device of its own (under wine
// a fifth of a second to make, and its first frame compiles shaders).
//
// Owned by the composition root (the text service's pop-up host, a
// benchmark's or a picture tool's backend); every renderer it makes holds a
// reference, so it outlives them. Any thread: the factory is a
// multithreaded one, and one lock guards the spares.
class D2DDrawing final : public std::enable_shared_from_this<D2DDrawing> {
 public:
  // Spares kept at most: a window's target holds its DIB (3.4 MB for a
  // candidate window at 200%), an offscreen one its WIC bitmap.
  static constexpr size_t kSpareWindowTargets = 2;
  static constexpr size_t kSpareOffscreenTargets = 2;

  // None when Direct2D is not available.
  static std::shared_ptr<D2DDrawing> create();
  // A renderer for a window's surface, on a spare target when there is one;
  // none when no target can be made.
  std::unique_ptr<D2DRenderer> window_renderer();

 private:
  friend class D2DRenderer;
  struct WindowTarget {
    Microsoft::WRL::ComPtr<ID2D1DCRenderTarget> target;
    Microsoft::WRL::ComPtr<ID2D1SolidColorBrush> brush;
    std::unique_ptr<DibSurface> surface;
  };
  struct OffscreenTarget {
    Microsoft::WRL::ComPtr<IWICBitmap> bitmap;
    Microsoft::WRL::ComPtr<ID2D1RenderTarget> target;
    Microsoft::WRL::ComPtr<ID2D1SolidColorBrush> brush;
    std::int32_t width = 0, height = 0;
    float scale = 0;
  };
  D2DDrawing() = default;
  std::optional<WindowTarget> take_window_target();
  std::optional<OffscreenTarget> take_offscreen_target();
  void give(WindowTarget target);
  void give(OffscreenTarget target);
  // The imaging factory, made at the first offscreen renderer.
  Microsoft::WRL::ComPtr<IWICImagingFactory> imaging();

  Microsoft::WRL::ComPtr<ID2D1Factory> factory_;
  Microsoft::WRL::ComPtr<ID2D1StrokeStyle> round_stroke_;
  std::mutex mutex_;
  Microsoft::WRL::ComPtr<IWICImagingFactory> wic_;
  std::vector<WindowTarget> window_spares_;  // the last given back last
  std::vector<OffscreenTarget> offscreen_spares_;
};

class D2DRenderer final : public Renderer {
 public:
  // A renderer for a window's surface with a D2DDrawing of its own; none
  // when Direct2D is not available. A composition root that makes windows
  // again and again makes them with one D2DDrawing instead.
  static std::unique_ptr<D2DRenderer> create_for_window();
  ~D2DRenderer() override;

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

  // The window's surface, for presenting it; an offscreen renderer's has no
  // DIB.
  const DibSurface& surface() const;

 private:
  friend class D2DDrawing;
  explicit D2DRenderer(std::shared_ptr<D2DDrawing> drawing) : drawing_(std::move(drawing)) {}
  ID2D1SolidColorBrush* brush(const Color& color);
  Microsoft::WRL::ComPtr<ID2D1PathGeometry> geometry(const Path& path, bool filled);
  bool begin_offscreen(std::int32_t width, std::int32_t height, float scale);

  std::shared_ptr<D2DDrawing> drawing_;
  ID2D1Factory* factory_ = nullptr;  // drawing_'s
  bool offscreen_ = false;
  // Window: a DC target bound to the DIB at each frame.
  D2DDrawing::WindowTarget window_;
  // Offscreen: a WIC bitmap and its software target; pixels copied out.
  Microsoft::WRL::ComPtr<IWICImagingFactory> wic_;
  D2DDrawing::OffscreenTarget offscreen_target_;
  std::vector<std::uint8_t> copied_;
  std::int32_t width_ = 0, height_ = 0;

  ID2D1RenderTarget* target_ = nullptr;  // the one drawing now
  ID2D1SolidColorBrush* brush_ = nullptr;  // the current target's
  float scale_ = 0;
  Affine transform_;
  int clips_ = 0;
};

}  // namespace kiv::ui
