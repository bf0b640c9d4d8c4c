#include "osk/src/cairo/icon.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "osk/src/cairo/painter.h"

namespace kiv::osk {

namespace {

void rounded(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void colour(cairo_t* cr, Color c) { cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0); }

cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

void put16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

void put32(std::string& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

}  // namespace

std::string icon_png(int size) {
  CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size));
  Cairo cr(cairo_create(surface.get()));
  const double s = size;
  // The board: a rounded plate with two rows of small keys.
  rounded(cr.get(), 0.5, s * 0.12, s - 1, s * 0.76, s * 0.12);
  colour(cr.get(), kBackground);
  cairo_fill_preserve(cr.get());
  cairo_set_line_width(cr.get(), std::max(1.0, s / 32));
  colour(cr.get(), Color{0x71, 0x71, 0x6E});
  cairo_stroke(cr.get());
  const double gap = s * 0.06, key = (s - 5 * gap) / 4;
  for (int i = 0; i < 4; ++i) {
    rounded(cr.get(), gap + i * (key + gap), s * 0.2, key, s * 0.16, s * 0.03);
    colour(cr.get(), i == 1 ? kKeyPressed : kKeyFace);
    cairo_fill(cr.get());
  }
  // The front key with a Bangla letter; too small to read below 24 pixels.
  rounded(cr.get(), s * 0.22, s * 0.42, s * 0.56, s * 0.38, s * 0.06);
  colour(cr.get(), kKeyFace);
  cairo_fill(cr.get());
  if (size >= 24) {
    PangoLayoutHandle layout(pango_cairo_create_layout(cr.get()));
    FontDescription font = font_description({FontRole::kBanglaLabel, -static_cast<int32_t>(s * 0.34), 600});
    pango_layout_set_font_description(layout.get(), font.get());
    pango_layout_set_text(layout.get(), "\u0995", -1);
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout.get(), &ink, &logical);
    colour(cr.get(), kLabelText);
    cairo_move_to(cr.get(), s * 0.5 - ink.x - ink.width / 2.0, s * 0.61 - ink.y - ink.height / 2.0);
    pango_cairo_show_layout(cr.get(), layout.get());
  }
  cairo_surface_flush(surface.get());
  std::string png;
  cairo_surface_write_to_png_stream(surface.get(), append, &png);
  return png;
}

std::string icon_file() {
  std::vector<std::string> images;
  for (const int size : kIconSizes) images.push_back(icon_png(size));
  std::string out;
  put16(out, 0);  // reserved
  put16(out, 1);  // an icon
  put16(out, static_cast<uint32_t>(images.size()));
  uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    const int size = kIconSizes[i];
    out += static_cast<char>(size >= 256 ? 0 : size);  // 0 stands for 256
    out += static_cast<char>(size >= 256 ? 0 : size);
    out += '\0';  // no palette
    out += '\0';  // reserved
    put16(out, 1);   // colour planes
    put16(out, 32);  // bits per pixel
    put32(out, static_cast<uint32_t>(images[i].size()));
    put32(out, offset);
    offset += static_cast<uint32_t>(images[i].size());
  }
  for (const std::string& image : images) out += image;
  return out;
}

}  // namespace kiv::osk
