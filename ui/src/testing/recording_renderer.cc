/*
 * Turns drawing calls into RecordedOp entries in call order, while the pixel buffer changes only
 * by clearing or through the paint hook. make_op fills in the shape and add stamps the transform
 * in force, so a test can tell where a shape would land. The list grows across frames, as nothing
 * here empties it.
 */
#include "ui/src/testing/recording_renderer.h"

#include <algorithm>

namespace kiv::ui::testing {

namespace {

RecordedOp make_op(RecordedOp::Kind kind, RectF rect = {}, float radius = 0, float width = 0,
                   Color color = {}) {
  RecordedOp op;
  op.kind = kind;
  op.rect = rect;
  op.radius = radius;
  op.width = width;
  op.color = color;
  return op;
}

}  // namespace

void RecordingRenderer::add(RecordedOp op) {
  op.transform = transform_;
  ops_.push_back(std::move(op));
}

bool RecordingRenderer::begin_frame(std::int32_t width, std::int32_t height, float) {
  // A refused frame records nothing and leaves the old surface and its size as they were.
  if (fail_begin || width <= 0 || height <= 0) return false;
  // Only a change of size counts as a new surface; a frame of the same size reuses the buffer.
  if (width != width_ || height != height_) {
    ++surfaces_created_;
    width_ = width;
    height_ = height;
    pixels_.assign(size_t(width) * height * 4, 0);
  }
  std::fill(pixels_.begin(), pixels_.end(), 0);
  // Reset before the op is added, so that kBeginFrame does not carry the transform of the last
  // frame.
  transform_ = {};
  add(make_op(RecordedOp::kBeginFrame, {0, 0, float(width), float(height)}));
  return true;
}

bool RecordingRenderer::end_frame() {
  add(make_op(RecordedOp::kEndFrame));
  // The hook runs after the op is recorded and before the result is given, so it paints even when
  // fail_end is set.
  if (paint) paint(pixels());
  return !fail_end;
}

PixelView RecordingRenderer::pixels() {
  // Before the first successful begin_frame there is no buffer, and the view is empty.
  if (pixels_.empty()) return {};
  return {pixels_.data(), width_, height_};
}

void RecordingRenderer::set_transform(const Affine& transform) {
  // Set first, so the kTransform op carries the new transform.
  transform_ = transform;
  add(make_op(RecordedOp::kTransform));
}

void RecordingRenderer::push_clip(const RectF& rect) { add(make_op(RecordedOp::kPushClip, rect)); }
void RecordingRenderer::pop_clip() { add(make_op(RecordedOp::kPopClip)); }

void RecordingRenderer::fill_rounded_rect(const RectF& rect, float radius, const Color& color) {
  add(make_op(RecordedOp::kFillRounded, rect, radius, 0, color));
}

void RecordingRenderer::stroke_rounded_rect(const RectF& rect, float radius, const Color& color,
                                            float width) {
  add(make_op(RecordedOp::kStrokeRounded, rect, radius, width, color));
}

void RecordingRenderer::fill_path(const Path& path, const Color& color) {
  RecordedOp op = make_op(RecordedOp::kFillPath);
  op.color = color;
  op.path = path;
  add(std::move(op));
}

void RecordingRenderer::stroke_path(const Path& path, const Color& color, float width) {
  RecordedOp op = make_op(RecordedOp::kStrokePath);
  op.color = color;
  op.width = width;
  op.path = path;
  add(std::move(op));
}

void RecordingRenderer::fill_ellipse(PointF c, float rx, float ry, const Color& color) {
  // The ellipse is kept as its bounds: centre (10, 8) with radii 4 and 2 gives {6, 6, 8, 4}.
  add(make_op(RecordedOp::kFillEllipse, {c.x - rx, c.y - ry, 2 * rx, 2 * ry}, 0, 0, color));
}

void RecordingRenderer::stroke_ellipse(PointF c, float rx, float ry, const Color& color,
                                       float width) {
  add(make_op(RecordedOp::kStrokeEllipse, {c.x - rx, c.y - ry, 2 * rx, 2 * ry}, 0, width, color));
}

void RecordingRenderer::draw_text(const TextLayout& layout, PointF origin, const Color& color) {
  RecordedOp op = make_op(RecordedOp::kText, {origin.x, origin.y, 0, 0});
  op.color = color;
  // Only the address is kept, so the op identifies the layout but does not keep it alive.
  op.object = &layout;
  add(std::move(op));
}

BitmapRef RecordingRenderer::create_bitmap(const std::uint8_t*, std::uint32_t width,
                                           std::uint32_t height, float scale) {
  // A failed bitmap is not counted.
  if (fail_bitmaps) return nullptr;
  ++bitmaps_created_;
  return std::make_shared<RecordingBitmap>(width, height, scale);
}

void RecordingRenderer::draw_bitmap(const Bitmap& bitmap, const RectF& dest, float opacity) {
  RecordedOp op = make_op(RecordedOp::kBitmap, dest);
  op.opacity = opacity;
  op.object = &bitmap;
  add(std::move(op));
}

std::unique_ptr<Renderer> RecordingRenderer::create_offscreen() {
  // The new renderer starts with its own empty list and default hooks; failures set here do not
  // carry over.
  return std::make_unique<RecordingRenderer>();
}

}  // namespace kiv::ui::testing
