/*
 * Turns a key into pixels in one of two ways: a key with the glyph prefix is laid out as text and
 * painted by cairo, and any other key names an image under the install folder, decoded at the
 * asked height. Failures on both paths come back as an empty list, so the caller learns that
 * nothing was drawn but not why.
 */
#include "ui/src/cairo/cairo_glyph_renderer.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstring>

namespace kiv::ui {

std::vector<ImageFrame> CairoGlyphRenderer::render(std::string_view key, std::uint32_t size) {
  if (key.starts_with(kGlyphPrefix)) return render_emoji(key.substr(kGlyphPrefix.size()), size);
  auto frames = decode_image(art_path(install_dir_, key), {true, size});
  if (!frames) return {};
  return std::move(*frames);
}

std::vector<ImageFrame> CairoGlyphRenderer::render_emoji(std::string_view text, std::uint32_t size) {
  // Refused before any layout work, so 1 to 1024 are the sizes that reach pango.
  if (size == 0 || size > 1024) return {};
  const std::optional<LaidOutText> laid = engine_->layout(text, {kEmojiFamily, 400, float(size)});
  if (!laid) return {};
  const auto* layout = dynamic_cast<const PangoTextLayout*>(laid->layout.get());
  if (!layout) return {};
  // Rounded up with one spare pixel, and never below 1: a width of 27.2 gives 28 + 1 = 29.
  const auto w = std::uint32_t(std::max(std::ceil(laid->width) + 1, 1.0f));
  const auto h = std::uint32_t(std::max(std::ceil(laid->height) + 1, 1.0f));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(w), int(h));
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return {};
  }
  cairo_t* cr = cairo_create(surface);
  // Black shows only in glyphs without colours of their own; colour emoji keep theirs.
  cairo_set_source_rgba(cr, 0, 0, 0, 1);
  pango_cairo_show_layout(cr, layout->layout());
  const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  std::vector<ImageFrame> frames;
  if (ok) {
    ImageFrame frame{w, h, std::vector<std::uint8_t>(size_t(w) * h * 4)};
    const std::uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Copied row by row, since cairo's stride may be longer than the w * 4 bytes of a packed frame
    // row.
    for (std::uint32_t y = 0; y < h; ++y) {
      std::memcpy(frame.pixels.data() + size_t(y) * w * 4, data + size_t(y) * stride, size_t(w) * 4);
    }
    frames.push_back(std::move(frame));
  }
  cairo_surface_destroy(surface);
  return frames;
}

}  // namespace kiv::ui
