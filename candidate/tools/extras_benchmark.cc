// Figures of the extras panel at scales 1 and 2, pango text and the Noto
// fonts, with the glyph cache warm: opening the panel on the Emoji tab
// beside a shown candidate window (its layout and first full frame), and
// a key move in the open panel (the selected cell one on, laid out and
// painted again); and the renderer's time per emoji at 24 and 48 pixels.
// Prints the median, the 99th percentile and the worst.
#include <cstdio>
#include <filesystem>
#include <string>

#include "candidate/src/extras_panel.h"
#include "candidate/src/headless_window_system.h"
#include "candidate/tools/bench_figures.h"
#include "candidate/src/popup_windows.h"
#include "candidate/tools/sample_art.h"
#include "core/src/extras/extras_table.h"
#include "ui/src/cairo/cairo_glyph_renderer.h"
#include "ui/src/cairo/cairo_renderer.h"
#include "ui/src/cairo/pango_text_engine.h"
#include "ui/src/process_drawing.h"

namespace {

using namespace kiv;
using namespace kiv::candidate;
namespace fs = std::filesystem;

void line(const char* what, float scale, const Figures& f) {
  std::printf("%-34s %5.0f %6.3f ms %6.3f ms %6.3f ms\n", what, double(scale), f.median, f.p99, f.worst);
}

}  // namespace

int main() {
  auto text = ui::PangoTextEngine::create();
  auto glyph_text = ui::PangoTextEngine::create();
  auto raster_text = ui::PangoTextEngine::create();
  if (!text || !glyph_text || !raster_text) {
    std::fprintf(stderr, "kiv_extras_benchmark: no fonts\n");
    return 1;
  }
  const fs::path install = fs::temp_directory_path() / "kiv-extras-benchmark";
  ui::CairoRenderer sticker_renderer;
  if (auto status = write_sample_sticker(**text, sticker_renderer, install / "art" / "sticker-love.png");
      !status.ok()) {
    std::fprintf(stderr, "kiv_extras_benchmark: %s\n", status.error().detail.c_str());
    return 1;
  }
  ui::CairoGlyphRenderer glyph_renderer(std::move(*glyph_text), install);
  ui::SyncGlyphSource glyphs(glyph_renderer);

  core::Suggestions view;
  view.roman = "valobasi";
  view.candidates = {"ভালোবাসি", "ভালবাসি", "ভালবাসা", "ভালবাসে", "ভালবাসো"};
  PanelContent content;
  content.key_text = "valobasi";
  content.extras.emoji = {"❤️", "😍", "🥰", "💕"};
  content.extras.stickers = {"love"};
  content.tab = core::kEmojiTab;
  const core::Recent recent;
  const ui::PixelRect caret{400, 300, 402, 322};

  std::printf("%-34s %5s %9s %9s %9s\n", "", "scale", "median", "p99", "worst");
  ui::CairoGlyphRenderer raster(std::move(*raster_text), install);
  const auto popular = core::extras::popular_emoji();
  for (const std::uint32_t px : {24u, 48u}) {
    std::size_t next = 0;
    // Each emoji once, before the panels draw any: a second rendering of
    // one finds cairo's glyph cache.
    const Figures per_emoji = measure(
        int(popular.size()), [] {},
        [&] {
          const std::string key = std::string(ui::kGlyphPrefix) + std::string(popular[next++ % popular.size()]);
          (void)raster.render(key, px);
        });
    char what[64];
    std::snprintf(what, sizeof what, "renderer, one emoji at %u px", px);
    line(what, 1, per_emoji);
  }
  for (const float scale : {1.0f, 2.0f}) {
    core::testing::FakeMonotonicClock clock;
    core::SystemMonotonicClock stopwatch;
    HeadlessWindowSystem screen(clock);
    screen.set_monitors({{{0, 0, 3840, 2160}, {0, 0, 3840, 2120}, std::uint32_t(96 * scale)}});
    ui::ProcessDrawing drawing;
    PopupWindows popups(PopupConfig{screen, **text, glyphs,
                                    [&] { return std::make_unique<ui::CairoRenderer>(&drawing); }, clock, stopwatch,
                                    install, [] { return false; }, extras_panel_layouter(nullptr, install), {},
                                    &drawing});
    double t = 0;
    const auto show_list = [&] {
      popups.hide_all_now();
      clock.set_seconds(t += 10);
      popups.show_candidates(view, &content, caret, 18, "light", "guided", "", nullptr);
      clock.set_seconds(t += 1);  // the list has faded in
    };
    const auto open = [&] { show_extras_panel(popups, content, recent, false, nullptr, nullptr); };
    show_list();
    open();  // warms the layouts and the glyphs
    const Figures opening = measure(300, show_list, open);
    PanelContent moved = content;
    std::size_t cell = 0;
    const Figures move = measure(
        300, [&] { moved.selected_cell = cell = (cell + 1) % 24; },
        [&] { show_extras_panel(popups, moved, recent, false, nullptr, nullptr); });
    line("panel open, Emoji tab", scale, opening);
    line("key move in the open panel", scale, move);
  }

  return 0;
}
