// A Renderer for tests: it records every call as an Op instead of drawing,
// and keeps a plain pixel buffer (cleared at each frame) so that the
// software pass and presenting can run over it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/src/renderer.h"

namespace kiv::ui::testing {

struct RecordedOp {
  enum Kind {
    kBeginFrame, kEndFrame, kTransform, kPushClip, kPopClip, kFillRounded, kStrokeRounded,
    kFillPath, kStrokePath, kFillEllipse, kStrokeEllipse, kText, kBitmap,
  };
  Kind kind = kBeginFrame;
  RectF rect;            // rounded rects, clips, bitmap destinations, ellipse bounds
  float radius = 0;      // rounded rects
  float width = 0;       // strokes
  float opacity = 1;     // bitmaps
  Color color;
  Affine transform;      // the transform in force
  Path path;
  const void* object = nullptr;  // the text layout or bitmap drawn
};

class RecordingBitmap final : public Bitmap {
 public:
  RecordingBitmap(std::uint32_t w, std::uint32_t h, float scale) : w_(w), h_(h), scale_(scale) {}
  std::uint32_t width() const override { return w_; }
  std::uint32_t height() const override { return h_; }
  float scale() const override { return scale_; }

 private:
  std::uint32_t w_, h_;
  float scale_;
};

class RecordingRenderer final : public Renderer {
 public:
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

  std::vector<RecordedOp>& ops() { return ops_; }
  int bitmaps_created() const { return bitmaps_created_; }
  int surfaces_created() const { return surfaces_created_; }
  // Test hooks: make the next frames or bitmaps fail.
  bool fail_begin = false, fail_end = false, fail_bitmaps = false;
  // Called at end_frame: lets a test paint pixels into the surface.
  std::function<void(PixelView)> paint;

 private:
  void add(RecordedOp op);
  std::vector<RecordedOp> ops_;
  std::vector<std::uint8_t> pixels_;
  std::int32_t width_ = 0, height_ = 0;
  Affine transform_;
  int bitmaps_created_ = 0, surfaces_created_ = 0;
};

}  // namespace kiv::ui::testing
