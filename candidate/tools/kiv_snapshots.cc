// kiv-snapshots OUT_DIR: draws the candidate window as a person sees it,
// through the real window code on a headless screen with cairo, pango and
// the Noto fonts: the five styles in both themes, each plain, with the
// extras strip, above the caret, as next-word suggestions and as the
// dictation card, at scales 1 and 2 (OUT_DIR/<style>-<theme>-<case>@<scale>x.png).
// It also writes the scenes of every style as laid out by the fake text
// engine (OUT_DIR/scenes/<style>.txt), the form the tests' goldens keep.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "candidate/tools/sample_art.h"
#include "candidate/tools/snapshot_cases.h"
#include "core/src/base/file_io.h"
#include "ui/src/cairo/cairo_glyph_renderer.h"
#include "ui/src/cairo/cairo_renderer.h"
#include "ui/src/cairo/pango_text_engine.h"
#include "ui/src/recording_renderer.h"

namespace {

using namespace kiv;
using namespace kiv::candidate;
namespace fs = std::filesystem;

bool save(const fs::path& path, const ui::ImageFrame& frame) {
  if (frame.pixels.empty()) {
    std::fprintf(stderr, "kiv-snapshots: nothing was drawn for %s\n", path.c_str());
    return false;
  }
  if (auto status = ui::write_png(path, frame); !status.ok()) {
    std::fprintf(stderr, "kiv-snapshots: %s\n", status.error().detail.c_str());
    return false;
  }
  return true;
}

// Scene layouts need no glyphs.
class NoGlyphs final : public ui::GlyphRenderer {
 public:
  std::vector<ui::ImageFrame> render(std::string_view, std::uint32_t) override { return {}; }
};

bool write_scenes(const fs::path& dir) {
  fs::create_directories(dir);
  ui::FakeTextEngine text;
  NoGlyphs none;
  ui::SyncGlyphSource glyphs(none);
  ui::Canvas canvas(std::make_unique<ui::RecordingRenderer>(), text, glyphs);
  bool ok = true;
  for (size_t i = 0; i < std::size(kStyleNames); ++i) {
    const fs::path path = dir / (std::string(kStyleNames[i]) + ".txt");
    if (auto status = core::replace_file(path, style_scenes(canvas, StyleTag(i))); !status.ok()) {
      std::fprintf(stderr, "kiv-snapshots: %s\n", status.error().detail.c_str());
      ok = false;
    }
  }
  return ok;
}

int run(const fs::path& out) {
  auto text = ui::PangoTextEngine::create();
  auto glyph_text = ui::PangoTextEngine::create();
  if (!text || !glyph_text) {
    std::fprintf(stderr, "kiv-snapshots: %s\n", (text ? glyph_text : text).error().detail.c_str());
    return 1;
  }
  std::error_code error;
  fs::create_directories(out, error);
  if (error) {
    std::fprintf(stderr, "kiv-snapshots: %s: %s\n", out.c_str(), error.message().c_str());
    return 1;
  }
  bool ok = true;
  if (auto status = write_sample_sticker(**text, out / "art" / "sticker-love.png"); !status.ok()) {
    std::fprintf(stderr, "kiv-snapshots: %s\n", status.error().detail.c_str());
    ok = false;
  }
  // The build's own stickers and GIFs, when it drew them, for the panel.
  fs::copy(KIV_ART_DIR, out / "art", fs::copy_options::overwrite_existing | fs::copy_options::recursive, error);
  error.clear();
  ui::CairoGlyphRenderer glyph_renderer(std::move(*glyph_text), out);
  ui::SyncGlyphSource glyphs(glyph_renderer);
  int written = 0;
  show_snapshots(**text, glyphs, out, [&](const SnapshotShown& shown) {
    if (save(out / shown.name, shown.screen.composed(shown.screen.window_of(shown.popup)))) {
      ++written;
    } else {
      ok = false;
    }
  });
  ok &= write_scenes(out / "scenes");
  std::printf("kiv-snapshots: %d pictures and the scenes of %zu styles in %s\n", written,
              std::size(kStyleNames), out.c_str());
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kiv-snapshots OUT_DIR\n");
    return 2;
  }
  return run(argv[1]);
}
