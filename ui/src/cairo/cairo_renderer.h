// The Linux stand-in of the window renderer: cairo drawing into a
// CAIRO_FORMAT_ARGB32 image surface, whose bytes on a little-endian machine
// are exactly premultiplied BGRA, stride width x 4. Text comes from
// PangoTextEngine (or FakeTextEngine) layouts. One thread at a time.
#pragma once

#include <cairo.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/src/base/result.h"
#include "ui/src/image.h"
#include "ui/src/process_drawing.h"
#include "ui/src/renderer.h"

namespace kiv::ui {

class CairoRenderer final : public Renderer {
 public:
  // With `pool` (the process's drawing, which outlives the renderer) the
  // surface's bytes come from it and go back to it.
  explicit CairoRenderer(ProcessDrawing* pool = nullptr) : pool_(pool) {}
  ~CairoRenderer() override;
  CairoRenderer(const CairoRenderer&) = delete;
  CairoRenderer& operator=(const CairoRenderer&) = delete;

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

 private:
  void apply_transform();
  void rounded_rect_path(const RectF& rect, float radius);
  void build_path(const Path& path);
  void ellipse_path(PointF centre, float rx, float ry);
  void set_color(const Color& color);

  void release_surface();

  ProcessDrawing* pool_;
  DrawBuffer<std::uint8_t> bytes_;  // the surface's, when it came from the pool
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  std::int32_t width_ = 0, height_ = 0;
  float scale_ = 1;
  Affine transform_;
};

}  // namespace kiv::ui
