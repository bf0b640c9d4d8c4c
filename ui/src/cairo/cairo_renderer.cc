/*
 * Draws frames with cairo into one image surface that is kept while the frame size stays the same.
 * begin_frame opens a context on it, clears it and resets the transform; the drawing calls work on
 * that context; end_frame closes it and reports whether drawing failed, after which pixels gives
 * the result. Without an open context the drawing calls do nothing, so a failed begin_frame leads
 * to no crash in them. Bitmaps have surfaces of their own and can be made outside a frame. The PNG
 * functions at the end need no renderer.
 */
#include "ui/src/cairo/cairo_renderer.h"

#include <pango/pangocairo.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "ui/src/cairo/pango_text_engine.h"
#include "ui/src/drawing.h"
#include "ui/src/text_engine.h"

static_assert(std::endian::native == std::endian::little,
              "cairo's ARGB32 pixels are premultiplied BGRA bytes only on little-endian machines");

namespace kiv::ui {

namespace {

// Takes over the caller's reference to the surface and drops it in the destructor; copying is off
// because two owners would destroy it twice.
class CairoBitmap final : public Bitmap {
 public:
  CairoBitmap(cairo_surface_t* surface, float scale) : surface_(surface), scale_(scale) {}
  ~CairoBitmap() override { cairo_surface_destroy(surface_); }
  CairoBitmap(const CairoBitmap&) = delete;
  CairoBitmap& operator=(const CairoBitmap&) = delete;
  std::uint32_t width() const override { return std::uint32_t(cairo_image_surface_get_width(surface_)); }
  std::uint32_t height() const override { return std::uint32_t(cairo_image_surface_get_height(surface_)); }
  float scale() const override { return scale_; }
  cairo_surface_t* surface() const { return surface_; }

 private:
  cairo_surface_t* surface_;
  float scale_;
};

}  // namespace

CairoRenderer::~CairoRenderer() {
  if (cr_) cairo_destroy(cr_);
  release_surface();
}

// The surface must go before its bytes: a pooled surface draws straight into bytes_, which another
// user may get as soon as the pool has them back.
void CairoRenderer::release_surface() {
  if (surface_) cairo_surface_destroy(surface_);
  surface_ = nullptr;
  if (pool_) pool_->give(std::move(bytes_));
  bytes_ = {};
}

// A context left from an unfinished frame is dropped first. On each failure cr_ stays null, which
// turns the drawing calls that follow into no-ops and makes end_frame return false.
bool CairoRenderer::begin_frame(std::int32_t width, std::int32_t height, float scale) {
  if (cr_) {
    cairo_destroy(cr_);
    cr_ = nullptr;
  }
  // Written as !(scale > 0) so that NaN is refused along with zero and negative scales.
  if (width <= 0 || height <= 0 || !(scale > 0)) return false;
  if (!surface_ || width != width_ || height != height_) {
    release_surface();
    if (pool_) {
      bytes_ = pool_->take_bytes(size_t(width) * size_t(height) * 4);
      // cairo does not own these bytes, so bytes_ has to stay in place while surface_ lives. A
      // stride of width * 4 meets cairo's 4-byte alignment for this format.
      surface_ = cairo_image_surface_create_for_data(bytes_.data(), CAIRO_FORMAT_ARGB32, width, height,
                                                     width * 4);
    } else {
      surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    }
    // cairo hands back an error surface rather than null, so the status must be asked; the error
    // surface is released like a real one.
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
      release_surface();
      width_ = height_ = 0;
      return false;
    }
    width_ = width;
    height_ = height;
  }
  // The software pass may have written the bytes directly.
  cairo_surface_mark_dirty(surface_);
  cr_ = cairo_create(surface_);
  if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr_);
    cr_ = nullptr;
    return false;
  }
  scale_ = scale;
  // A reused surface still holds the last frame. CLEAR makes every pixel transparent whatever the
  // source, and OVER must be put back or later drawing would erase too.
  cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr_);
  cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
  // A transform set during the last frame, or between frames, does not carry over into this one.
  transform_ = {};
  apply_transform();
  return true;
}

// A cairo context keeps its first error and ignores later drawing, so this one check covers all
// calls since begin_frame. The status has to be read before the context is destroyed.
bool CairoRenderer::end_frame() {
  if (!cr_) return false;
  const bool ok = cairo_status(cr_) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr_);
  cr_ = nullptr;
  cairo_surface_flush(surface_);
  return ok;
}

// The view points into the surface and is not a copy: it is good until the surface is replaced by
// a frame of another size or the renderer is destroyed. The flush finishes pending drawing before
// the bytes are read directly.
PixelView CairoRenderer::pixels() {
  if (!surface_) return {};
  cairo_surface_flush(surface_);
  return {cairo_image_surface_get_data(surface_), width_, height_};
}

void CairoRenderer::apply_transform() {
  cairo_matrix_t m, s, result;
  cairo_matrix_init(&m, transform_.a, transform_.b, transform_.c, transform_.d, transform_.e,
                    transform_.f);
  cairo_matrix_init_scale(&s, scale_, scale_);
  // cairo applies the first matrix first, so the frame's scale comes after the caller's transform.
  // With a shift of (10, 0) and scale 2, the point (3, 4) becomes (13, 4) and then lands on pixel
  // (26, 8).
  cairo_matrix_multiply(&result, &m, &s);
  cairo_set_matrix(cr_, &result);
}

void CairoRenderer::set_transform(const Affine& transform) {
  transform_ = transform;
  if (cr_) apply_transform();
}

// Each push needs a matching pop_clip, since it saves the whole cairo state. The rectangle is
// taken under the current transform, and nested clips intersect, so an inner one can only narrow
// the area.
void CairoRenderer::push_clip(const RectF& rect) {
  if (!cr_) return;
  cairo_save(cr_);
  cairo_rectangle(cr_, rect.x, rect.y, rect.w, rect.h);
  cairo_clip(cr_);
}

void CairoRenderer::pop_clip() {
  if (!cr_) return;
  cairo_restore(cr_);
  // The restore also brings back the matrix from the time of the push. Setting it again from
  // transform_ keeps a set_transform made between push and pop in force.
  apply_transform();
}

// Does not check cr_; callers do that first.
void CairoRenderer::set_color(const Color& c) { cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a); }

void CairoRenderer::rounded_rect_path(const RectF& rect, float radius) {
  cairo_new_path(cr_);
  // The radius is capped at half the shorter side so that opposite corners cannot overlap: 50 on a
  // 100 x 20 rectangle becomes 10. A result of zero or less gives a plain rectangle.
  const double r = std::min({double(radius), rect.w / 2.0, rect.h / 2.0});
  if (!(r > 0)) {
    cairo_rectangle(cr_, rect.x, rect.y, rect.w, rect.h);
    return;
  }
  const double x = rect.x, y = rect.y, R = rect.right(), B = rect.bottom();
  constexpr double kQuarter = std::numbers::pi / 2;
  // With y pointing down, angles grow clockwise, so -90 to 0 degrees is the top right corner.
  // cairo_arc joins each arc to the one before with a straight line, which draws the sides.
  cairo_arc(cr_, R - r, y + r, r, -kQuarter, 0);
  cairo_arc(cr_, R - r, B - r, r, 0, kQuarter);
  cairo_arc(cr_, x + r, B - r, r, kQuarter, 2 * kQuarter);
  cairo_arc(cr_, x + r, y + r, r, 2 * kQuarter, 3 * kQuarter);
  cairo_close_path(cr_);
}

void CairoRenderer::fill_rounded_rect(const RectF& rect, float radius, const Color& color) {
  if (!cr_) return;
  rounded_rect_path(rect, radius);
  set_color(color);
  cairo_fill(cr_);
}

void CairoRenderer::stroke_rounded_rect(const RectF& rect, float radius, const Color& color,
                                        float width) {
  if (!cr_) return;
  rounded_rect_path(rect, radius);
  set_color(color);
  cairo_set_line_width(cr_, width);
  // Cap and join are set again here because stroke_path leaves round ones in the same context.
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_MITER);
  cairo_stroke(cr_);
}

// Replaces the context's path with the given one and leaves filling or stroking to the caller.
// `current` follows the end point of each segment, because curves and arcs are worked out from
// where they start.
void CairoRenderer::build_path(const Path& path) {
  cairo_new_path(cr_);
  PointF current;
  for (const PathElement& e : path.elements) {
    switch (e.op) {
      case PathElement::kMove:
        cairo_move_to(cr_, e.p1.x, e.p1.y);
        current = e.p1;
        break;
      case PathElement::kLine:
        cairo_line_to(cr_, e.p1.x, e.p1.y);
        current = e.p1;
        break;
      case PathElement::kQuad: {
        // The cubic with the same curve: control points 2/3 of the way to the quadratic's.
        const PointF c = e.p1, end = e.p2;
        // From (0, 0) by way of (3, 3) to (6, 0), the control points come out as (2, 2) and (4,
        // 2).
        cairo_curve_to(cr_, current.x + 2.0 / 3 * (c.x - current.x),
                       current.y + 2.0 / 3 * (c.y - current.y), end.x + 2.0 / 3 * (c.x - end.x),
                       end.y + 2.0 / 3 * (c.y - end.y), end.x, end.y);
        current = end;
        break;
      }
      case PathElement::kArc: {
        const ArcCentre arc = arc_centre(current, e.p1, e.radius, e.clockwise);
        if (arc.radius > 0) {
          const double a0 = std::atan2(current.y - arc.centre.y, current.x - arc.centre.x);
          const double a1 = std::atan2(e.p1.y - arc.centre.y, e.p1.x - arc.centre.x);
          if (e.clockwise) {
            // cairo_arc runs towards growing angles, clockwise on screen, adding full turns when
            // a1 is below a0; the negative form runs the other way. The flag therefore picks the
            // side as well as the direction.
            cairo_arc(cr_, arc.centre.x, arc.centre.y, arc.radius, a0, a1);
          } else {
            cairo_arc_negative(cr_, arc.centre.x, arc.centre.y, arc.radius, a0, a1);
          }
        }
        // After an arc this closes a rounding gap to the exact end point; with a radius of 0 it is
        // the whole segment, a straight line.
        cairo_line_to(cr_, e.p1.x, e.p1.y);
        current = e.p1;
        break;
      }
      case PathElement::kClose:
        cairo_close_path(cr_);
        break;
    }
  }
}

void CairoRenderer::fill_path(const Path& path, const Color& color) {
  if (!cr_) return;
  build_path(path);
  set_color(color);
  cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
  cairo_fill(cr_);
}

void CairoRenderer::stroke_path(const Path& path, const Color& color, float width) {
  if (!cr_) return;
  build_path(path);
  set_color(color);
  cairo_set_line_width(cr_, width);
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
  cairo_set_miter_limit(cr_, 10);
  cairo_stroke(cr_);
}

// Draws a unit circle under a stretched matrix. The points are stored already transformed, so
// restoring the matrix leaves the ellipse intact.
void CairoRenderer::ellipse_path(PointF c, float rx, float ry) {
  cairo_new_path(cr_);
  cairo_save(cr_);
  cairo_translate(cr_, c.x, c.y);
  cairo_scale(cr_, rx, ry);
  cairo_arc(cr_, 0, 0, 1, 0, 2 * std::numbers::pi);
  cairo_restore(cr_);  // the path stays; the stroke's width is not scaled
}

void CairoRenderer::fill_ellipse(PointF c, float rx, float ry, const Color& color) {
  // A zero radius would give cairo_scale a matrix that cannot be inverted, and the resulting error
  // would stick to the context and spoil the rest of the frame.
  if (!cr_ || !(rx > 0) || !(ry > 0)) return;
  ellipse_path(c, rx, ry);
  set_color(color);
  cairo_fill(cr_);
}

void CairoRenderer::stroke_ellipse(PointF c, float rx, float ry, const Color& color, float width) {
  if (!cr_ || !(rx > 0) || !(ry > 0)) return;
  ellipse_path(c, rx, ry);
  set_color(color);
  cairo_set_line_width(cr_, width);
  cairo_stroke(cr_);
}

// The origin is the top left corner of the layout, not its baseline. Fake layouts are drawn back
// through this renderer's own calls, and a layout of another type draws nothing.
void CairoRenderer::draw_text(const TextLayout& layout, PointF origin, const Color& color) {
  if (!cr_) return;
  if (const auto* pango = dynamic_cast<const PangoTextLayout*>(&layout)) {
    set_color(color);
    cairo_move_to(cr_, origin.x, origin.y);
    pango_cairo_show_layout(cr_, pango->layout());
  } else if (const auto* fake = dynamic_cast<const FakeTextLayout*>(&layout)) {
    draw_fake_text(*this, *fake, origin, color);
  }
}

// Expects packed rows of width * 4 premultiplied BGRA bytes and copies them, so the caller may
// free them afterwards. No open frame is needed; a bad size or a cairo failure gives null.
BitmapRef CairoRenderer::create_bitmap(const std::uint8_t* pixels, std::uint32_t width,
                                       std::uint32_t height, float scale) {
  if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide) return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width), int(height));
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_surface_flush(surface);
  std::uint8_t* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (std::uint32_t y = 0; y < height; ++y) {
    std::memcpy(data + size_t(y) * stride, pixels + size_t(y) * width * 4, size_t(width) * 4);
  }
  cairo_surface_mark_dirty(surface);
  return std::make_shared<CairoBitmap>(surface, scale > 0 ? scale : 1.0f);
}

// A bitmap that is not a CairoBitmap is skipped, as is an empty destination.
void CairoRenderer::draw_bitmap(const Bitmap& bitmap, const RectF& dest, float opacity) {
  const auto* cb = dynamic_cast<const CairoBitmap*>(&bitmap);
  if (!cr_ || !cb || !(dest.w > 0) || !(dest.h > 0)) return;
  cairo_save(cr_);
  cairo_new_path(cr_);
  cairo_rectangle(cr_, dest.x, dest.y, dest.w, dest.h);
  cairo_clip(cr_);
  cairo_translate(cr_, dest.x, dest.y);
  // Maps bitmap pixels onto the destination: 200 pixels across a width of 50 scale by 0.25. The
  // bitmap's own scale() plays no part.
  cairo_scale(cr_, dest.w / double(cb->width()), dest.h / double(cb->height()));
  cairo_set_source_surface(cr_, cb->surface(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_BILINEAR);
  // PAD repeats the edge pixels, so filtering at the border does not blend in transparency. It
  // also makes the source endless, and the clip above is what confines the paint to dest.
  cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_PAD);
  cairo_paint_with_alpha(cr_, opacity);
  cairo_restore(cr_);
}

// The new renderer shares the pool but has no surface yet, so it needs its own begin_frame before
// drawing.
std::unique_ptr<Renderer> CairoRenderer::create_offscreen() {
  return std::make_unique<CairoRenderer>(pool_);
}

namespace {

// Runs `write` on an image surface over a copy of the frame's pixels.
template <class Write>
cairo_status_t write_frame(const ImageFrame& frame, Write write) {
  // cairo wants writable bytes and the frame is const, hence the copy. It has to outlive the
  // surface, which is destroyed before the function returns.
  std::vector<std::uint8_t> copy = frame.pixels;
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      copy.data(), CAIRO_FORMAT_ARGB32, int(frame.width), int(frame.height), int(frame.width * 4));
  const cairo_status_t status = write(surface);
  cairo_surface_destroy(surface);
  return status;
}

// cairo calls this once for each piece of the PNG, in order; `closure` is the string being filled.
cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

// Pixels are taken as premultiplied, and cairo converts them to the straight alpha that PNG
// stores.
core::Status write_png(const std::filesystem::path& path, const ImageFrame& frame) {
  if (frame.width == 0 || frame.height == 0) return core::Error::invalid("an empty frame has no picture");
  const cairo_status_t status =
      write_frame(frame, [&](cairo_surface_t* s) { return cairo_surface_write_to_png(s, path.c_str()); });
  if (status != CAIRO_STATUS_SUCCESS) {
    return core::Error::io("cannot write " + path.string() + ": " + cairo_status_to_string(status));
  }
  return {};
}

core::Result<std::string> png_bytes(const ImageFrame& frame) {
  if (frame.width == 0 || frame.height == 0) return core::Error::invalid("an empty frame has no picture");
  std::string out;
  const cairo_status_t status = write_frame(
      frame, [&](cairo_surface_t* s) { return cairo_surface_write_to_png_stream(s, append_bytes, &out); });
  if (status != CAIRO_STATUS_SUCCESS) {
    return core::Error::invalid(std::string("cannot make a PNG: ") + cairo_status_to_string(status));
  }
  return out;
}

}  // namespace kiv::ui
