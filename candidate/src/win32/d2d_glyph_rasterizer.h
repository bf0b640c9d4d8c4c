// The emoji and art renderer of the threaded glyph source on Windows:
// colour emoji drawn by Direct2D with DirectWrite's "Segoe UI Emoji" onto
// one reused surface (at least 64 pixels, a multiple of 32, grown as a
// larger glyph asks), art images decoded by WIC at the asked height.
//
// Made on the renderer thread and used there only (the Direct2D and
// DirectWrite objects are the thread's own); owned by that thread's loop.
#pragma once

#include <filesystem>
#include <memory>

#include "ui/src/glyph_source.h"
#include "ui/src/win32/d2d_renderer.h"
#include "ui/src/win32/dwrite_text_engine.h"

namespace kiv::candidate {

class D2DGlyphRasterizer final : public ui::GlyphRenderer {
 public:
  // None when Direct2D or DirectWrite is not available.
  static std::unique_ptr<D2DGlyphRasterizer> create(std::filesystem::path install_dir);
  std::vector<ui::ImageFrame> render(std::string_view key, std::uint32_t size) override;

 private:
  D2DGlyphRasterizer(std::unique_ptr<ui::D2DRenderer> renderer, std::unique_ptr<ui::DWriteTextEngine> text,
                     std::filesystem::path install_dir)
      : renderer_(std::move(renderer)), text_(std::move(text)), install_dir_(std::move(install_dir)) {}
  std::vector<ui::ImageFrame> render_emoji(std::string_view text, std::uint32_t size);

  std::unique_ptr<ui::D2DRenderer> renderer_;
  std::unique_ptr<ui::DWriteTextEngine> text_;
  std::filesystem::path install_dir_;
  std::int32_t side_ = 64;  // the surface's width and height
};

}  // namespace kiv::candidate
