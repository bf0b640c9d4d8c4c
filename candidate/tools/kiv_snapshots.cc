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

#include "candidate/src/extras_panel.h"
#include "candidate/src/headless_window_system.h"
#include "candidate/src/popup_windows.h"
#include "candidate/tools/sample_art.h"
#include "candidate/tools/snapshot_cases.h"
#include "core/src/base/file_io.h"
#include "ui/src/cairo/cairo_glyph_renderer.h"
#include "ui/src/cairo/cairo_renderer.h"
#include "ui/src/cairo/pango_text_engine.h"
#include "ui/src/testing/recording_renderer.h"

namespace {

using namespace kiv;
using namespace kiv::candidate;
namespace fs = std::filesystem;

constexpr const char* kCrowns[] = {"navy", "sky", "leaf", "coral", "grape"};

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

struct Screen {
  core::testing::FakeMonotonicClock clock;
  HeadlessWindowSystem windows{clock};
  core::SystemMonotonicClock stopwatch;
};

// The extras panel beside a guided list, every tab in both themes at
// scales 1 and 2.
bool write_panels(const fs::path& out, ui::TextEngine& text, ui::GlyphSource& glyphs, int& written) {
  bool ok = true;
  core::Suggestions view;
  view.roman = "valobasi";
  view.candidates = {"ভালোবাসি", "ভালবাসি", "ভালবাসা"};
  PanelContent content;
  content.key_text = "valobasi";
  content.extras.emoji = {"❤️", "😍", "🥰", "💕"};
  content.extras.stickers = {"love"};
  content.extras.kaomoji = {"(´∀｀)♡"};
  const core::Recent recent;
  const char* tabs[] = {"emoji", "stickers", "gifs", "kaomoji", "clipboard"};
  for (const float scale : {1.0f, 2.0f}) {
    Screen screen;
    const auto px = [scale](std::int32_t v) { return std::int32_t(v * scale); };
    screen.windows.set_monitors({{{0, 0, px(1920), px(1080)}, {0, 0, px(1920), px(1040)},
                                  std::uint32_t(96 * scale)}});
    PopupWindows popups(PopupConfig{screen.windows, text, glyphs, [] { return std::make_unique<ui::CairoRenderer>(); },
                                    screen.clock, screen.stopwatch, out, [] { return false; },
                                    extras_panel_layouter(nullptr, out), {}});
    double t = 0;
    for (const bool dark : {false, true}) {
      for (std::uint8_t tab = 0; tab < 5; ++tab) {
        content.tab = tab;
        popups.show_candidates(view, &content, {px(200), px(200), px(202), px(222)}, 18, dark ? "dark" : "light",
                               "guided", "", nullptr);
        screen.clock.set_seconds(t + 2);
        screen.windows.advance_to(t + 2);
        show_extras_panel(popups, content, recent, dark, nullptr, nullptr);
        screen.clock.set_seconds(t + 4);
        screen.windows.advance_to(t + 4);
        // The pictures it asked for are drawn by now: the notice repaints.
        popups.on_app(Popup::kPanel, AppMessage::kGlyphsReady, 0);
        screen.clock.set_seconds(t + 5);
        screen.windows.advance_to(t + 5);
        char name[96];
        std::snprintf(name, sizeof name, "panel-%s-%s@%.0fx.png", tabs[tab], dark ? "dark" : "light", double(scale));
        if (save(out / name, screen.windows.composed(screen.windows.window_of(Popup::kPanel)))) {
          ++written;
        } else {
          ok = false;
        }
        popups.hide_all_now();
        t += 10;
      }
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
  for (const float scale : {1.0f, 2.0f}) {
    Screen screen;
    const auto px = [scale](std::int32_t v) { return std::int32_t(v * scale); };
    screen.windows.set_monitors({{{0, 0, px(1920), px(1080)}, {0, 0, px(1920), px(1040)},
                                  std::uint32_t(96 * scale)}});
    PopupWindows popups(PopupConfig{screen.windows, **text, glyphs,
                                    [] { return std::make_unique<ui::CairoRenderer>(); },
                                    screen.clock, screen.stopwatch, out, [] { return false; },
                                    extras_panel_layouter(nullptr, out), {}});
    double t = 0;
    for (size_t style = 0; style < std::size(kStyleNames); ++style) {
      for (const bool dark : {false, true}) {
        for (const SnapshotCase& c : snapshot_cases()) {
          const ui::PixelRect caret{px(c.caret.left), px(c.caret.top), px(c.caret.right), px(c.caret.bottom)};
          popups.show_candidates(c.view, c.strip ? &*c.strip : nullptr, caret, 18, dark ? "dark" : "light",
                                 kStyleNames[style], kCrowns[style], nullptr);
          // Past every entrance: the frame a person looks at.
          screen.clock.set_seconds(t + 2);
          screen.windows.advance_to(t + 2);
          const WindowId id = screen.windows.window_of(Popup::kCandidates);
          char name[96];
          std::snprintf(name, sizeof name, "%s-%s-%s@%.0fx.png", kStyleNames[style], dark ? "dark" : "light",
                        c.name.c_str(), double(scale));
          if (save(out / name, screen.windows.composed(id))) {
            ++written;
          } else {
            ok = false;
          }
          popups.hide_all_now();
          t += 10;
        }
      }
    }
  }
  ok &= write_panels(out, **text, glyphs, written);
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
