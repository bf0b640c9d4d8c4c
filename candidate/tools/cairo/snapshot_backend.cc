/*
 * Builds the cairo and pango backend: two text engines, whose creation errors are handed back
 * unchanged, then the glyph renderer and the maker of renderers.
 */
#include "candidate/tools/snapshot_backend.h"

#include "ui/src/cairo/cairo_glyph_renderer.h"
#include "ui/src/cairo/cairo_renderer.h"
#include "ui/src/cairo/pango_text_engine.h"

namespace kiv::candidate {

core::Result<SnapshotBackend> snapshot_backend(const std::filesystem::path& install_dir) {
  auto text = ui::PangoTextEngine::create();
  if (!text) return text.error();
  // The glyph renderer lays its emoji out with an engine of its own.
  auto glyph_text = ui::PangoTextEngine::create();
  if (!glyph_text) return glyph_text.error();
  SnapshotBackend backend;
  backend.text = std::move(*text);
  backend.glyphs = std::make_unique<ui::CairoGlyphRenderer>(std::move(*glyph_text), install_dir);
  // Captures the heap object's address, which stays the same when `backend` is moved out; the
  // renderers must not outlive it.
  backend.make_renderer = [process = backend.process.get()] { return std::make_unique<ui::CairoRenderer>(process); };
  return backend;
}

}  // namespace kiv::candidate
