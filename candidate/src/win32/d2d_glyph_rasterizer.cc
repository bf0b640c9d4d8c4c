/*
 * Turns a glyph key into image frames. A key with the emoji prefix is laid out as text, drawn on
 * the shared surface and copied from its top left corner as one frame; other keys name art images
 * to decode. A failure gives an empty list rather than an error.
 */
#include "candidate/src/win32/d2d_glyph_rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kiv::candidate {

namespace {

constexpr std::uint32_t kLargestGlyph = 1024;

// Rounds up to a multiple of 32, at least 64: 20 gives 64, 65 gives 96.
std::int32_t surface_side(std::int32_t need) { return std::max(64, (need + 31) / 32 * 32); }

}  // namespace

std::unique_ptr<D2DGlyphRasterizer> D2DGlyphRasterizer::create(std::filesystem::path install_dir) {
  auto renderer = ui::D2DRenderer::create_for_window();
  auto text = ui::DWriteTextEngine::create();
  if (!renderer || !text) return nullptr;
  return std::unique_ptr<D2DGlyphRasterizer>(
      new D2DGlyphRasterizer(std::move(renderer), std::move(text), std::move(install_dir)));
}

std::vector<ui::ImageFrame> D2DGlyphRasterizer::render(std::string_view key, std::uint32_t size) {
  if (key.starts_with(ui::kGlyphPrefix)) return render_emoji(key.substr(ui::kGlyphPrefix.size()), size);
  auto frames = ui::decode_image(ui::art_path(install_dir_, key), {true, size});
  if (!frames.ok()) return {};
  return std::move(frames).value();
}

std::vector<ui::ImageFrame> D2DGlyphRasterizer::render_emoji(std::string_view text, std::uint32_t size) {
  // Checked before layout, since the surface grows with the text and does not shrink again.
  if (size == 0 || size > kLargestGlyph) return {};
  const std::optional<ui::LaidOutText> laid = text_->layout(text, {ui::kEmojiFamily, 400, float(size)});
  if (!laid) return {};
  // One pixel more than the rounded-up size, so a width of 20.3 gives 22.
  const auto w = std::int32_t(std::max(std::ceil(laid->width) + 1, 1.0f));
  const auto h = std::int32_t(std::max(std::ceil(laid->height) + 1, 1.0f));
  // The surface only grows, so a run of emoji of one size reuses it.
  side_ = std::max(side_, surface_side(std::max(w, h)));
  if (!renderer_->begin_frame(side_, side_, 1)) return {};
  renderer_->draw_text(*laid->layout, {0, 0}, ui::rgb_hex(0x000000));
  if (!renderer_->end_frame()) return {};
  const ui::PixelView px = renderer_->pixels();
  if (px.empty() || px.width < w || px.height < h) return {};
  ui::ImageFrame frame{std::uint32_t(w), std::uint32_t(h), std::vector<std::uint8_t>(size_t(w) * size_t(h) * 4)};
  // Row by row, because the surface can be wider than the glyph and its rows then longer than the
  // frame's w * 4 bytes.
  for (std::int32_t y = 0; y < h; ++y) {
    std::memcpy(frame.pixels.data() + size_t(y) * size_t(w) * 4, px.row(y), size_t(w) * 4);
  }
  std::vector<ui::ImageFrame> frames;
  frames.push_back(std::move(frame));
  return frames;
}

}  // namespace kiv::candidate
