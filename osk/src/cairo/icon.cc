#include "osk/src/cairo/icon.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "osk/src/paint.h"
#include "ui/src/cairo/cairo_renderer.h"
#include "ui/src/cairo/pango_text_engine.h"

namespace kiv::osk {

namespace {

void put16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

void put32(std::string& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// The centre of the letter's ink from the layout's top-left: pango's ink
// extents, or the middle of the laid-out box from another engine.
ui::PointF ink_centre(const ui::LaidOutText& t) {
  if (const auto* pango = dynamic_cast<const ui::PangoTextLayout*>(t.layout.get())) {
    PangoRectangle ink;
    pango_layout_get_pixel_extents(pango->layout(), &ink, nullptr);
    return {static_cast<float>(ink.x) + static_cast<float>(ink.width) / 2,
            static_cast<float>(ink.y) + static_cast<float>(ink.height) / 2};
  }
  return {t.width / 2, t.height / 2};
}

}  // namespace

void draw_icon(ui::Renderer& renderer, ui::TextEngine& text, int size) {
  const float s = static_cast<float>(size);
  // The board: a rounded plate with a row of small keys.
  const ui::RectF plate{0.5f, s * 0.12f, s - 1, s * 0.76f};
  renderer.fill_rounded_rect(plate, s * 0.12f, kBackground);
  // Outlined in the grey of the board's headers.
  renderer.stroke_rounded_rect(plate, s * 0.12f, kHeaderText, std::max(1.0f, s / 32));
  const float gap = s * 0.06f, key = (s - 5 * gap) / 4;
  for (int i = 0; i < 4; ++i) {
    renderer.fill_rounded_rect({gap + static_cast<float>(i) * (key + gap), s * 0.2f, key, s * 0.16f},
                               s * 0.03f, i == 1 ? kKeyPressed : kKeyFace);
  }
  // The front key with a Bangla letter; too small to read below 24 pixels.
  renderer.fill_rounded_rect({s * 0.22f, s * 0.42f, s * 0.56f, s * 0.38f}, s * 0.06f, kKeyFace);
  if (size < 24) return;
  const ui::Font font{ui::kBanglaFamily, 600, static_cast<float>(static_cast<int>(s * 0.34f))};
  const std::optional<ui::LaidOutText> letter = text.layout("\u0995", font);
  if (!letter) return;
  const ui::PointF ink = ink_centre(*letter);
  renderer.draw_text(*letter->layout, {s * 0.5f - ink.x, s * 0.61f - ink.y}, kLabelText);
}

core::Result<std::string> icon_png(ui::TextEngine& text, int size) {
  ui::CairoRenderer renderer;
  if (!renderer.begin_frame(size, size, 1.0f)) return core::Error::invalid("no picture of that size");
  draw_icon(renderer, text, size);
  if (!renderer.end_frame()) return core::Error::invalid("the icon could not be drawn");
  const ui::PixelView pixels = renderer.pixels();
  ui::ImageFrame frame{static_cast<uint32_t>(size), static_cast<uint32_t>(size),
                       std::vector<uint8_t>(pixels.data, pixels.data + size_t(size) * size_t(size) * 4)};
  return ui::png_bytes(frame);
}

core::Result<std::string> icon_file(ui::TextEngine& text) {
  std::vector<std::string> images;
  for (const int size : kIconSizes) {
    core::Result<std::string> png = icon_png(text, size);
    if (!png) return png;
    images.push_back(std::move(png).value());
  }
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
