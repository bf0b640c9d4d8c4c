// kiv-snapshots OUT_DIR: draws the candidate window as a person sees it,
// through the real window code on a headless screen with the platform's
// drawing (cairo, pango and the Noto fonts on Linux; Direct2D and
// DirectWrite on Windows): the five styles in both themes, each plain,
// with the extras strip, above the caret, as next-word suggestions and as
// the dictation card, at scales 1 and 2 (OUT_DIR/<style>-<theme>-<case>@<scale>x.png),
// and the extras panel's tabs (OUT_DIR/panel-<tab>-<theme>@<scale>x.png).
// A picture is saved once the window has drawn every emoji, sticker and
// GIF it shows; one that could not be drawn is named, and the program
// fails. Beside them it writes what the tests' goldens keep: each picture
// at a coarse grain (OUT_DIR/goldens/), and the scenes of every style as
// laid out by the fake text engine (OUT_DIR/scenes/<style>.txt).
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "candidate/tools/snapshot_backend.h"
#include "candidate/tools/snapshot_cases.h"
#include "core/src/base/file_io.h"
#include "ui/src/image.h"
#include "ui/src/testing/recording_renderer.h"

namespace {

using namespace kiv;
using namespace kiv::candidate;
namespace fs = std::filesystem;

bool save(const fs::path& path, const ui::ImageFrame& frame) {
  if (frame.pixels.empty()) {
    std::fprintf(stderr, "kiv-snapshots: nothing was drawn for %s\n", core::path_to_utf8(path).c_str());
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
  std::error_code error;
  fs::create_directories(dir, error);
  ui::FakeTextEngine text;
  NoGlyphs none;
  ui::SyncGlyphSource glyphs(none);
  ui::Canvas canvas(std::make_unique<ui::testing::RecordingRenderer>(), text, glyphs);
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
  std::error_code error;
  fs::create_directories(out / "goldens", error);
  if (error) {
    std::fprintf(stderr, "kiv-snapshots: %s: %s\n", core::path_to_utf8(out).c_str(), error.message().c_str());
    return 1;
  }
  auto backend = snapshot_backend(out);
  if (!backend) {
    std::fprintf(stderr, "kiv-snapshots: %s\n", backend.error().detail.c_str());
    return 1;
  }
  bool ok = true;
  if (auto status = install_snapshot_art(*backend, core::path_from_utf8(KIV_ART_DIR), out); !status.ok()) {
    std::fprintf(stderr, "kiv-snapshots: %s\n", status.error().detail.c_str());
    ok = false;
  }
  int written = 0;
  const std::vector<std::string> missing = show_snapshots(backend->drawing(), out, [&](const SnapshotShown& shown) {
    const ui::ImageFrame picture = shown.screen.composed(shown.screen.window_of(shown.popup));
    if (save(out / shown.name, picture) && save(out / "goldens" / shown.name, coarse_picture(picture, shown.name))) {
      ++written;
    } else {
      ok = false;
    }
  });
  for (const std::string& m : missing) std::fprintf(stderr, "kiv-snapshots: could not draw %s\n", m.c_str());
  ok = ok && missing.empty();
  ok &= write_scenes(out / "scenes");
  std::printf("kiv-snapshots: %d pictures and the scenes of %zu styles in %s\n", written, std::size(kStyleNames),
              core::path_to_utf8(out).c_str());
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kiv-snapshots OUT_DIR\n");
    return 2;
  }
  return run(core::path_from_utf8(argv[1]));
}
