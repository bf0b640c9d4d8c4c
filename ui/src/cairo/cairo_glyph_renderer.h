// Renders the bitmaps the windows ask a GlyphSource for, on Linux: colour
// emoji through pango and cairo (Noto Color Emoji), art images through the
// image decoder at the asked height. Used by one thread at a time; it owns
// the text engine it lays emoji out with.
#pragma once

#include <filesystem>
#include <memory>

#include "ui/src/cairo/pango_text_engine.h"
#include "ui/src/glyph_source.h"

namespace kiv::ui {

class CairoGlyphRenderer final : public GlyphRenderer {
 public:
  CairoGlyphRenderer(std::unique_ptr<PangoTextEngine> engine, std::filesystem::path install_dir)
      : engine_(std::move(engine)), install_dir_(std::move(install_dir)) {}
  std::vector<ImageFrame> render(std::string_view key, std::uint32_t size) override;

 private:
  std::vector<ImageFrame> render_emoji(std::string_view text, std::uint32_t size);
  std::unique_ptr<PangoTextEngine> engine_;
  std::filesystem::path install_dir_;
};

}  // namespace kiv::ui
