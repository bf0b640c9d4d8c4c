#include "candidate/tools/snapshot_backend.h"

#include <objbase.h>

#include "candidate/src/win32/d2d_glyph_rasterizer.h"
#include "ui/src/win32/d2d_renderer.h"
#include "ui/src/win32/dwrite_text_engine.h"

namespace kiv::candidate {

core::Result<SnapshotBackend> snapshot_backend(const std::filesystem::path& install_dir) {
  SnapshotBackend backend;
  // The image decoder and the PNG encoder need the thread in an apartment,
  // as a UI thread is.
  if (SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
    backend.apartment = std::shared_ptr<void>(nullptr, [](void*) { CoUninitialize(); });
  }
  backend.text = ui::DWriteTextEngine::create();
  backend.glyphs = D2DGlyphRasterizer::create(install_dir);
  // One Direct2D state for every window, as the text service has; the
  // renderer made to check it goes back to it as a spare, as the windows of
  // a thread the service left do.
  const std::shared_ptr<ui::D2DDrawing> d2d = ui::D2DDrawing::create();
  if (!backend.text || !backend.glyphs || !d2d || !d2d->window_renderer()) {
    return core::Error::invalid("DirectWrite or Direct2D is not available");
  }
  backend.make_renderer = [d2d] { return d2d->window_renderer(); };
  return backend;
}

}  // namespace kiv::candidate
