/*
 * Draws shapes, text and bitmaps with Direct2D, either into a window's DIB or into a WIC bitmap.
 * begin_frame readies the surface and sets target_, drawing calls do nothing while target_ is
 * null, and end_frame closes the frame and makes its pixels readable. A renderer starts on a spare
 * target of its D2DDrawing if there is one, and its destructor gives the target back. A spare
 * carries the DPI, transform and picture of its last user, so begin_frame settles these before
 * anything is drawn.
 */
#include "ui/src/win32/d2d_renderer.h"

#include <cstring>

#include "ui/src/drawing.h"
#include "ui/src/win32/dwrite_text_engine.h"

namespace kiv::ui {

using Microsoft::WRL::ComPtr;

namespace {

// The bitmap type create_bitmap returns and draw_bitmap looks for. Width and height are in pixels;
// scale is the pixels per DIP it was made for.
class D2DBitmap final : public Bitmap {
 public:
  D2DBitmap(ComPtr<ID2D1Bitmap> bitmap, std::uint32_t w, std::uint32_t h, float scale)
      : bitmap_(std::move(bitmap)), w_(w), h_(h), scale_(scale) {}
  std::uint32_t width() const override { return w_; }
  std::uint32_t height() const override { return h_; }
  float scale() const override { return scale_; }
  ID2D1Bitmap* get() const { return bitmap_.Get(); }

 private:
  ComPtr<ID2D1Bitmap> bitmap_;
  std::uint32_t w_, h_;
  float scale_;
};

D2D1_RECT_F to_d2d(const RectF& r) { return D2D1::RectF(r.x, r.y, r.x + r.w, r.y + r.h); }
D2D1_POINT_2F to_d2d(PointF p) { return D2D1::Point2F(p.x, p.y); }

D2D1_ROUNDED_RECT rounded(const RectF& r, float radius) {
  // Half the shorter side is the largest radius that fits: a 40 x 20 rectangle asked for 16 gets
  // 10. A negative radius becomes 0.
  const float limit = std::min(r.w, r.h) / 2;
  const float rr = std::max(0.0f, std::min(radius, limit));
  return D2D1::RoundedRect(to_d2d(r), rr, rr);
}

const D2D1_PIXEL_FORMAT kPixelFormat =
    D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED);

// The spare given back last, which is the likeliest to have the next
// window's size.
template <class T>
std::optional<T> take_last(std::vector<T>& spares) {
  if (spares.empty()) return std::nullopt;
  std::optional<T> last(std::move(spares.back()));
  spares.pop_back();
  return last;
}

// Keeps `target`, dropping the oldest spare past `limit`.
template <class T>
void keep_last(std::vector<T>& spares, T target, size_t limit) {
  spares.push_back(std::move(target));
  // With a limit of 2, spares A and B become B and C when C is given back, and C is the next one
  // taken.
  if (spares.size() > limit) spares.erase(spares.begin());
}

}  // namespace

std::shared_ptr<D2DDrawing> D2DDrawing::create() {
  // The private constructor rules out make_shared; the shared_ptr is needed because
  // window_renderer calls shared_from_this.
  std::shared_ptr<D2DDrawing> d(new D2DDrawing);
  if (FAILED(D2D1CreateFactory(D2D1_FACTORY_TYPE_MULTI_THREADED, d->factory_.GetAddressOf())) ||
      FAILED(d->factory_->CreateStrokeStyle(
          D2D1::StrokeStyleProperties(D2D1_CAP_STYLE_ROUND, D2D1_CAP_STYLE_ROUND,
                                      D2D1_CAP_STYLE_FLAT, D2D1_LINE_JOIN_ROUND, 10.0f,
                                      D2D1_DASH_STYLE_SOLID, 0.0f),
          nullptr, 0, d->round_stroke_.GetAddressOf()))) {
    return nullptr;
  }
  return d;
}

std::unique_ptr<D2DRenderer> D2DDrawing::window_renderer() {
  std::optional<WindowTarget> target = take_window_target();
  if (!target) {
    const D2D1_RENDER_TARGET_PROPERTIES props = D2D1::RenderTargetProperties(
        D2D1_RENDER_TARGET_TYPE_DEFAULT, kPixelFormat, 96, 96);
    WindowTarget made;
    if (FAILED(factory_->CreateDCRenderTarget(&props, made.target.GetAddressOf()))) return nullptr;
    // Greyscale because the surface has alpha: ClearType's separate coverage for each colour
    // channel does not blend properly over transparent pixels.
    made.target->SetTextAntialiasMode(D2D1_TEXT_ANTIALIAS_MODE_GRAYSCALE);
    if (FAILED(made.target->CreateSolidColorBrush(D2D1::ColorF(1, 1, 1, 1), made.brush.GetAddressOf()))) {
      return nullptr;
    }
    made.surface = std::make_unique<DibSurface>();
    target = std::move(made);
  }
  std::unique_ptr<D2DRenderer> r(new D2DRenderer(shared_from_this()));
  r->factory_ = factory_.Get();
  r->window_ = std::move(*target);
  // Read from window_, since target has been moved from. This pointer and factory_ own nothing:
  // window_ and drawing_ keep the objects alive.
  r->brush_ = r->window_.brush.Get();
  return r;
}

std::optional<D2DDrawing::WindowTarget> D2DDrawing::take_window_target() {
  std::lock_guard lock(mutex_);
  return take_last(window_spares_);
}

std::optional<D2DDrawing::OffscreenTarget> D2DDrawing::take_offscreen_target() {
  std::lock_guard lock(mutex_);
  return take_last(offscreen_spares_);
}

void D2DDrawing::give(WindowTarget target) {
  // A renderer gives back both kinds of target when it goes, but holds at most the one for its own
  // kind; the empty other one is dropped here.
  if (!target.target) return;
  std::lock_guard lock(mutex_);
  keep_last(window_spares_, std::move(target), kSpareWindowTargets);
}

void D2DDrawing::give(OffscreenTarget target) {
  if (!target.target) return;
  std::lock_guard lock(mutex_);
  keep_last(offscreen_spares_, std::move(target), kSpareOffscreenTargets);
}

ComPtr<IWICImagingFactory> D2DDrawing::imaging() {
  std::lock_guard lock(mutex_);
  // A failed creation leaves wic_ null, so the next call tries again. COM must be initialised on
  // the calling thread.
  if (!wic_) {
    (void)CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                           IID_PPV_ARGS(wic_.GetAddressOf()));
  }
  return wic_;
}

std::unique_ptr<D2DRenderer> D2DRenderer::create_for_window() {
  const std::shared_ptr<D2DDrawing> drawing = D2DDrawing::create();
  // The local reference ends here, but the renderer holds its own, so the drawing lives as long as
  // the renderer.
  return drawing ? drawing->window_renderer() : nullptr;
}

D2DRenderer::~D2DRenderer() {
  // A frame left open is closed, so the next renderer begins a frame of its own.
  if (target_) (void)target_->EndDraw();
  drawing_->give(std::move(window_));
  drawing_->give(std::move(offscreen_target_));
}

const DibSurface& D2DRenderer::surface() const {
  // One shared empty surface, so that a reference can be returned even when the renderer has no
  // surface.
  static const DibSurface none;
  return window_.surface ? *window_.surface : none;
}

std::unique_ptr<Renderer> D2DRenderer::create_offscreen() {
  std::unique_ptr<D2DRenderer> r(new D2DRenderer(drawing_));
  r->offscreen_ = true;
  r->factory_ = factory_;
  r->wic_ = drawing_->imaging();
  if (!r->wic_) return nullptr;
  // The spare may have another size or scale; begin_offscreen compares them and makes a new target
  // if they differ. Without a spare the first frame makes it.
  if (std::optional<D2DDrawing::OffscreenTarget> spare = drawing_->take_offscreen_target()) {
    r->offscreen_target_ = std::move(*spare);
  }
  return r;
}

bool D2DRenderer::begin_offscreen(std::int32_t width, std::int32_t height, float scale) {
  D2DDrawing::OffscreenTarget& t = offscreen_target_;
  // Reused only when size and scale all match, because the WIC bitmap's size is fixed when it is
  // made.
  if (!t.target || width != t.width || height != t.height || scale != t.scale) {
    t = {};
    const D2D1_RENDER_TARGET_PROPERTIES props = D2D1::RenderTargetProperties(
        D2D1_RENDER_TARGET_TYPE_SOFTWARE, kPixelFormat, 96 * scale, 96 * scale);
    if (FAILED(wic_->CreateBitmap(UINT(width), UINT(height), GUID_WICPixelFormat32bppPBGRA,
                                  WICBitmapCacheOnLoad, t.bitmap.GetAddressOf())) ||
        FAILED(factory_->CreateWicBitmapRenderTarget(t.bitmap.Get(), &props, t.target.GetAddressOf())) ||
        FAILED(t.target->CreateSolidColorBrush(D2D1::ColorF(1, 1, 1, 1), t.brush.GetAddressOf()))) {
      // Clears a half-made target, so a later frame cannot take it for a finished one and the
      // destructor does not give it back as a spare.
      t = {};
      return false;
    }
    t.width = width;
    t.height = height;
    t.scale = scale;
  }
  width_ = width;
  height_ = height;
  scale_ = scale;
  target_ = t.target.Get();
  brush_ = t.brush.Get();
  return true;
}

bool D2DRenderer::begin_frame(std::int32_t width, std::int32_t height, float scale) {
  // Stays null on every failure below, which turns the drawing calls that follow into no-ops and
  // makes end_frame return false.
  target_ = nullptr;
  // Written as !(scale > 0) so that NaN is refused too.
  if (width <= 0 || height <= 0 || !(scale > 0)) return false;
  if (offscreen_) {
    if (!begin_offscreen(width, height, scale)) return false;
  } else {
    ID2D1DCRenderTarget* dc_target = window_.target.Get();
    if (!window_.surface->ensure(width, height)) return false;
    // scale_ is 0 in a new renderer, so its first frame sets the DPI even on a spare left at
    // another scale. At scale 1.5 the DPI is 144, and 100 DIPs cover 150 pixels.
    if (scale != scale_) {
      dc_target->SetDpi(96 * scale, 96 * scale);
      scale_ = scale;
    }
    const RECT rect{0, 0, width, height};
    // Bound before BeginDraw at each frame, so that the target covers this frame's width and
    // height.
    if (FAILED(dc_target->BindDC(window_.surface->dc(), &rect))) return false;
    width_ = width;
    height_ = height;
    target_ = dc_target;
  }
  target_->BeginDraw();
  transform_ = {};
  clips_ = 0;
  target_->SetTransform(D2D1::Matrix3x2F::Identity());
  // Transparent, since a reused surface may still hold an earlier picture.
  target_->Clear(D2D1::ColorF(0, 0, 0, 0));
  return true;
}

bool D2DRenderer::end_frame() {
  if (!target_) return false;
  while (clips_ > 0) pop_clip();
  // EndDraw fails if clips are still pushed, hence the popping first; pop_clip needs target_, so
  // that is cleared only afterwards.
  const bool ok = SUCCEEDED(target_->EndDraw());
  target_ = nullptr;
  if (!ok) return false;
  if (!offscreen_) {
    // GDI may still hold batched work on the DIB; it must be done before the pixels are read
    // directly.
    GdiFlush();
    return true;
  }
  // Rows are packed without padding: 100 x 50 pixels take 20000 bytes at 400 a row. Widening to
  // size_t first keeps the product from overflowing.
  copied_.assign(size_t(width_) * height_ * 4, 0);
  return SUCCEEDED(offscreen_target_.bitmap->CopyPixels(nullptr, UINT(width_) * 4, UINT(copied_.size()),
                                                        copied_.data()));
}

// A window's view looks into its DIB, an offscreen one into copied_, which the next end_frame
// refills; a view should not be kept across frames.
PixelView D2DRenderer::pixels() {
  if (!offscreen_) return window_.surface->pixels();
  if (copied_.empty()) return {};
  return {copied_.data(), width_, height_};
}

void D2DRenderer::set_transform(const Affine& t) {
  transform_ = t;
  if (target_) target_->SetTransform(D2D1::Matrix3x2F(t.a, t.b, t.c, t.d, t.e, t.f));
}

void D2DRenderer::push_clip(const RectF& rect) {
  if (!target_) return;
  target_->PushAxisAlignedClip(to_d2d(rect), D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
  ++clips_;
}

void D2DRenderer::pop_clip() {
  if (!target_ || clips_ == 0) return;
  target_->PopAxisAlignedClip();
  --clips_;
}

// Recolours the current target's single brush, so the result is good for one draw call, until
// brush is called again.
ID2D1SolidColorBrush* D2DRenderer::brush(const Color& c) {
  brush_->SetColor(D2D1::ColorF(c.r, c.g, c.b, c.a));
  return brush_;
}

void D2DRenderer::fill_rounded_rect(const RectF& rect, float radius, const Color& color) {
  if (target_) target_->FillRoundedRectangle(rounded(rect, radius), brush(color));
}

void D2DRenderer::stroke_rounded_rect(const RectF& rect, float radius, const Color& color,
                                      float width) {
  if (target_) target_->DrawRoundedRectangle(rounded(rect, radius), brush(color), width);
}

// Turns the path into Direct2D figures, or gives null on failure. Filled, each subpath is one
// figure; stroked, move A, line B, line C puts A-B and B-C in figures of their own.
ComPtr<ID2D1PathGeometry> D2DRenderer::geometry(const Path& path, bool filled) {
  ComPtr<ID2D1PathGeometry> geo;
  ComPtr<ID2D1GeometrySink> sink;
  if (FAILED(factory_->CreatePathGeometry(geo.GetAddressOf())) ||
      FAILED(geo->Open(sink.GetAddressOf()))) {
    return nullptr;
  }
  const D2D1_FIGURE_BEGIN begin = filled ? D2D1_FIGURE_BEGIN_FILLED : D2D1_FIGURE_BEGIN_HOLLOW;
  // Guards the sink, which takes segments only inside a figure. A segment before the first move or
  // after a close draws nothing and only moves current.
  bool open = false;
  PointF current{}, figure_start{};
  // A stroked path is drawn a segment a figure: with round caps that is the
  // picture round joins give (the widened figures are filled as one), and
  // wine's stroker, which throws a long spike at a join of two segments
  // going one way (the stickers icon's corners), meets no join.
  const auto segment = [&] {
    // The new figure starts at current, so each case must call this before it moves current to the
    // segment's end.
    if (!open || filled) return;
    sink->EndFigure(D2D1_FIGURE_END_OPEN);
    sink->BeginFigure(to_d2d(current), begin);
  };
  for (const PathElement& e : path.elements) {
    switch (e.op) {
      case PathElement::kMove:
        if (open) sink->EndFigure(D2D1_FIGURE_END_OPEN);
        sink->BeginFigure(to_d2d(e.p1), begin);
        open = true;
        current = figure_start = e.p1;
        break;
      case PathElement::kLine:
        segment();
        if (open) sink->AddLine(to_d2d(e.p1));
        current = e.p1;
        break;
      case PathElement::kQuad:
        // As the cubic it is.
        segment();
        if (open) {
          // Each control point lies two thirds of the way from an end to the quadratic's one. From
          // (0, 0) by (3, 3) to (6, 0) they are (2, 2) and (4, 2).
          const PointF c1{current.x + (e.p1.x - current.x) * 2 / 3, current.y + (e.p1.y - current.y) * 2 / 3};
          const PointF c2{e.p2.x + (e.p1.x - e.p2.x) * 2 / 3, e.p2.y + (e.p1.y - e.p2.y) * 2 / 3};
          sink->AddBezier(D2D1::BezierSegment(to_d2d(c1), to_d2d(c2), to_d2d(e.p2)));
        }
        current = e.p2;
        break;
      case PathElement::kArc:
        // As cubics, not ArcSegment: Direct2D's arcs are the same circle,
        // and wine's AddArc draws a straight line to the end.
        if (open) {
          for (const CubicPiece& piece : arc_as_cubics(current, e.p1, e.radius, e.clockwise)) {
            segment();
            sink->AddBezier(D2D1::BezierSegment(to_d2d(piece.c1), to_d2d(piece.c2), to_d2d(piece.end)));
            current = piece.end;
          }
        }
        // Lands on the given end point exactly, whatever rounding the last piece has.
        current = e.p1;
        break;
      case PathElement::kClose:
        // When stroking, the figure holds just the last segment, so closing it would join the
        // wrong points; the line back to figure_start is added as a segment instead.
        if (open && !filled) {
          segment();
          sink->AddLine(to_d2d(figure_start));
          sink->EndFigure(D2D1_FIGURE_END_OPEN);
        } else if (open) {
          sink->EndFigure(D2D1_FIGURE_END_CLOSED);
        }
        open = false;
        current = figure_start;
        break;
    }
  }
  if (open) sink->EndFigure(D2D1_FIGURE_END_OPEN);
  // The sink's drawing calls return nothing; an error in any of them shows up here. Close also
  // needs the last figure ended.
  if (FAILED(sink->Close())) return nullptr;
  return geo;
}

void D2DRenderer::fill_path(const Path& path, const Color& color) {
  if (!target_) return;
  if (const ComPtr<ID2D1PathGeometry> geo = geometry(path, true)) {
    target_->FillGeometry(geo.Get(), brush(color));
  }
}

void D2DRenderer::stroke_path(const Path& path, const Color& color, float width) {
  if (!target_) return;
  if (const ComPtr<ID2D1PathGeometry> geo = geometry(path, false)) {
    target_->DrawGeometry(geo.Get(), brush(color), width, drawing_->round_stroke_.Get());
  }
}

void D2DRenderer::fill_ellipse(PointF c, float rx, float ry, const Color& color) {
  if (target_) target_->FillEllipse(D2D1::Ellipse(to_d2d(c), rx, ry), brush(color));
}

void D2DRenderer::stroke_ellipse(PointF c, float rx, float ry, const Color& color, float width) {
  if (target_) {
    target_->DrawEllipse(D2D1::Ellipse(to_d2d(c), rx, ry), brush(color), width, drawing_->round_stroke_.Get());
  }
}

void D2DRenderer::draw_text(const TextLayout& layout, PointF origin, const Color& color) {
  if (!target_) return;
  // A layout of neither type is skipped without an error.
  if (const auto* dw = dynamic_cast<const DWriteTextLayout*>(&layout)) {
    target_->DrawTextLayout(to_d2d(origin), dw->get(), brush(color),
                            D2D1_DRAW_TEXT_OPTIONS_ENABLE_COLOR_FONT);
  } else if (const auto* fake = dynamic_cast<const FakeTextLayout*>(&layout)) {
    draw_fake_text(*this, *fake, origin, color);
  }
}

BitmapRef D2DRenderer::create_bitmap(const std::uint8_t* pixels, std::uint32_t width,
                                     std::uint32_t height, float scale) {
  // Chosen by kind and not through target_, so bitmaps can be made between frames. An offscreen
  // renderer without a spare has no target before its first begin_frame, and gives null.
  ID2D1RenderTarget* target =
      offscreen_ ? offscreen_target_.target.Get() : static_cast<ID2D1RenderTarget*>(window_.target.Get());
  if (!target || width == 0 || height == 0) return nullptr;
  const D2D1_BITMAP_PROPERTIES props = D2D1::BitmapProperties(kPixelFormat, 96 * scale, 96 * scale);
  ComPtr<ID2D1Bitmap> bitmap;
  // The stride is width * 4, so the caller's rows must be packed, in premultiplied BGRA.
  if (FAILED(target->CreateBitmap(D2D1::SizeU(width, height), pixels, width * 4, &props,
                                  bitmap.GetAddressOf()))) {
    return nullptr;
  }
  return std::make_shared<D2DBitmap>(std::move(bitmap), width, height, scale);
}

void D2DRenderer::draw_bitmap(const Bitmap& bitmap, const RectF& dest, float opacity) {
  // A bitmap of another renderer type gives null here and is not drawn.
  const auto* b = dynamic_cast<const D2DBitmap*>(&bitmap);
  if (!target_ || !b) return;
  target_->DrawBitmap(b->get(), to_d2d(dest), opacity, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR);
}

}  // namespace kiv::ui
