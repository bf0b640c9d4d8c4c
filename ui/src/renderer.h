// The drawing seam: the primitives that scene drawing needs, in DIPs.
//
// A Renderer owns one 32-bit surface of premultiplied BGRA pixels (rows top
// to bottom, stride width x 4) and draws into it between begin_frame and
// end_frame. Coordinates are DIPs; the renderer maps them to pixels by the
// frame's DPI scale under the current transform. The software pass, the
// shadow and the clipboard bitmap work on the same bytes (pixels()).
//
// Implementations: CairoRenderer (ui/src/cairo, the Linux stand-in),
// D2DRenderer (ui/src/win32) and RecordingRenderer (ui/src/testing, which
// records the calls for tests). Used by one thread: the UI thread that owns
// the window, or the worker that owns an offscreen renderer.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/src/geometry.h"

namespace kiv::ui {

class TextLayout;

// Maps (x, y) to (a x + c y + e, b x + d y + f), as Direct2D's matrices.
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  static Affine translation(float dx, float dy) { return {1, 0, 0, 1, dx, dy}; }
  // Rotation by `degrees` (clockwise on screen) about a point.
  static Affine rotation(float degrees, PointF centre);
  // This transform, then `next`.
  Affine then(const Affine& next) const;
  PointF apply(PointF p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
  friend bool operator==(const Affine&, const Affine&) = default;
};

// A path of figures. ArcTo is an arc of a circle from the current point to
// `to`, as Direct2D's arc segments: no rotation, small arc.
struct PathElement {
  enum Op : std::uint8_t { kMove, kLine, kQuad, kArc, kClose };
  Op op = kMove;
  PointF p1;  // the end point; a quadratic's control point
  PointF p2;  // a quadratic's end point
  float radius = 0;
  bool clockwise = true;
  friend bool operator==(const PathElement&, const PathElement&) = default;
};

struct Path {
  std::vector<PathElement> elements;
  void move_to(PointF p) { elements.push_back({PathElement::kMove, p, {}, 0, true}); }
  void line_to(PointF p) { elements.push_back({PathElement::kLine, p, {}, 0, true}); }
  void quad_to(PointF control, PointF end) {
    elements.push_back({PathElement::kQuad, control, end, 0, true});
  }
  void arc_to(PointF end, float radius, bool clockwise = true) {
    elements.push_back({PathElement::kArc, end, {}, radius, clockwise});
  }
  void close() { elements.push_back({PathElement::kClose, {}, {}, 0, true}); }
};

// The centre of the small circular arc of `radius` from p0 to p1, drawn
// clockwise on screen (y down) or not; a radius too small for the chord is
// grown to half of it, as Direct2D does.
struct ArcCentre {
  PointF centre;
  float radius;
};
ArcCentre arc_centre(PointF p0, PointF p1, float radius, bool clockwise);

// The same arc as cubic Bezier pieces of at most a quarter turn each, for
// a backend whose arcs cannot be trusted: each piece's two control points
// and its end, the last ending at p1. None for a zero chord.
struct CubicPiece {
  PointF c1, c2, end;
};
std::vector<CubicPiece> arc_as_cubics(PointF p0, PointF p1, float radius, bool clockwise);

// A device bitmap made by one renderer, drawn by the same renderer. It
// carries the scale it was made for: its size in DIPs is pixels / scale.
class Bitmap {
 public:
  virtual ~Bitmap() = default;
  virtual std::uint32_t width() const = 0;   // pixels
  virtual std::uint32_t height() const = 0;  // pixels
  virtual float scale() const = 0;
  SizeF size_dips() const { return {float(width()) / scale(), float(height()) / scale()}; }
};
using BitmapRef = std::shared_ptr<const Bitmap>;

// The surface's bytes; valid until the next begin_frame.
struct PixelView {
  std::uint8_t* data = nullptr;
  std::int32_t width = 0, height = 0;
  bool empty() const { return data == nullptr || width <= 0 || height <= 0; }
  std::uint8_t* row(std::int32_t y) const { return data + size_t(y) * size_t(width) * 4; }
};

class Renderer {
 public:
  virtual ~Renderer() = default;

  // Makes sure a surface of width x height pixels exists (kept when the size
  // is unchanged), binds it at `scale`, sets the identity transform and
  // clears it to transparent. False when no frame can be drawn.
  virtual bool begin_frame(std::int32_t width, std::int32_t height, float scale) = 0;
  // False when the frame failed; the pixels are then not to be shown.
  virtual bool end_frame() = 0;
  virtual PixelView pixels() = 0;

  // The transform from DIPs to DIPs applied before the DPI scale.
  virtual void set_transform(const Affine& transform) = 0;
  // An axis-aligned clip, antialiased at its edges; pushes nest.
  virtual void push_clip(const RectF& rect) = 0;
  virtual void pop_clip() = 0;

  // Radii larger than half a side are reduced to it.
  virtual void fill_rounded_rect(const RectF& rect, float radius, const Color& color) = 0;
  virtual void stroke_rounded_rect(const RectF& rect, float radius, const Color& color,
                                   float width) = 0;
  virtual void fill_path(const Path& path, const Color& color) = 0;
  // Strokes with round caps and joins, miter limit 10, solid.
  virtual void stroke_path(const Path& path, const Color& color, float width) = 0;
  virtual void fill_ellipse(PointF centre, float rx, float ry, const Color& color) = 0;
  virtual void stroke_ellipse(PointF centre, float rx, float ry, const Color& color,
                              float width) = 0;
  // Draws a layout of this renderer's text engine (or a FakeTextLayout) with
  // its top-left at `origin`, colour fonts enabled.
  virtual void draw_text(const TextLayout& layout, PointF origin, const Color& color) = 0;

  // A bitmap from premultiplied BGRA pixels (stride width x 4) for drawing at
  // `scale`; none when it cannot be made.
  virtual BitmapRef create_bitmap(const std::uint8_t* pixels, std::uint32_t width,
                                  std::uint32_t height, float scale) = 0;
  // Stretches the bitmap over `dest` with linear interpolation.
  virtual void draw_bitmap(const Bitmap& bitmap, const RectF& dest, float opacity) = 0;

  // A second, software renderer of the same family for offscreen drawing
  // (the mascot of the software pass); none when it cannot be made.
  virtual std::unique_ptr<Renderer> create_offscreen() = 0;
};

}  // namespace kiv::ui
