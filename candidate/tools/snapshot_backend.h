// The platform's drawing for kiv-snapshots and the frame benchmark: pango
// and cairo with the Noto fonts on Linux (cairo/), DirectWrite, Direct2D and
// the Windows Imaging Component with the system's faces on Windows
// (win32/). Made and used on one thread, which on Windows is in a COM
// apartment for as long as the backend lives.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "candidate/tools/snapshot_cases.h"
#include "core/src/base/result.h"
#include "ui/src/glyph_source.h"
#include "ui/src/process_drawing.h"
#include "ui/src/renderer.h"
#include "ui/src/text_engine.h"

namespace kiv::candidate {

struct SnapshotBackend {
  std::shared_ptr<void> apartment;  // the thread's, on Windows
  std::unique_ptr<ui::TextEngine> text;
  // Emoji and the art of `install_dir`.
  std::unique_ptr<ui::GlyphRenderer> glyphs;
  // What the windows share, as the text service's windows do.
  std::unique_ptr<ui::ProcessDrawing> process = std::make_unique<ui::ProcessDrawing>();
  std::function<std::unique_ptr<ui::Renderer>()> make_renderer;

  SnapshotDrawing drawing() { return {*text, *glyphs, make_renderer, process.get()}; }
};

// An error in plain words when the platform's fonts or drawing are missing.
core::Result<SnapshotBackend> snapshot_backend(const std::filesystem::path& install_dir);

// The art the pictures show, made again in `install_dir`/art: the build's
// own stickers and GIFs (`build_art`), so the pictures show what the text
// service shows, and our sample sticker drawn by the backend where the
// build has no "sticker-love.png".
core::Status install_snapshot_art(SnapshotBackend& backend, const std::filesystem::path& build_art,
                                  const std::filesystem::path& install_dir);

}  // namespace kiv::candidate
