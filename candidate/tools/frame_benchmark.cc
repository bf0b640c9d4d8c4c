// Figures of the candidate window per style, at scales 1 and 2, with nine
// candidates, three emoji and a sticker in the strip, pango text and the
// Noto fonts: a fresh show_candidates with its first full paint and shadow,
// and one frame in the middle of the glide that follows a move of the
// selection, both with warm layout and bitmap caches; and beside them the
// first show of a new window (every text laid out, every emoji and the
// sticker rendered), in a process whose earlier windows left their masks,
// glyph frames and buffers in the process's drawing. Prints the median, the
// 99th percentile and the worst beside the target: a frame within a 240 Hz
// refresh (4 ms), a new window's first show in 8 ms.
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <string>

#include "candidate/src/headless_window_system.h"
#include "candidate/tools/bench_figures.h"
#include "candidate/src/popup_windows.h"
#include "candidate/tools/sample_art.h"
#include "candidate/tools/snapshot_cases.h"
#include "ui/src/cairo/cairo_glyph_renderer.h"
#include "ui/src/cairo/cairo_renderer.h"
#include "ui/src/cairo/pango_text_engine.h"
#include "ui/src/process_drawing.h"

namespace {

using namespace kiv;
using namespace kiv::candidate;
namespace fs = std::filesystem;

}  // namespace

int main(int argc, char** argv) {
  // --scale S and --style NAME pick one of each.
  float only_scale = 0;
  std::string only_style;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--scale") only_scale = std::strtof(argv[i + 1], nullptr);
    if (option == "--style") only_style = argv[i + 1];
  }
  auto text = ui::PangoTextEngine::create();
  auto glyph_text = ui::PangoTextEngine::create();
  if (!text || !glyph_text) {
    std::fprintf(stderr, "kiv_candidate_frame_benchmark: no fonts\n");
    return 1;
  }
  const fs::path install = fs::temp_directory_path() / "kiv-candidate-frame-benchmark";
  if (auto status = write_sample_sticker(**text, install / "art" / "sticker-love.png"); !status.ok()) {
    std::fprintf(stderr, "kiv_candidate_frame_benchmark: %s\n", status.error().detail.c_str());
    return 1;
  }
  ui::CairoGlyphRenderer glyph_renderer(std::move(*glyph_text), install);
  ui::SyncGlyphSource glyphs(glyph_renderer);

  core::Suggestions view;
  view.roman = "bangla";
  view.candidates = {"বাংলা", "বাংলায়", "বাংলাদেশ", "বাংলার", "বাঙালি", "বাংলাভাষা", "বানান", "বাঙলা", "বাংলো"};
  view.selected_index = 0;
  core::Suggestions moved = view;
  moved.selected_index = 1;
  PanelContent strip;
  strip.key_text = "bangla";
  strip.extras.emoji = {"🇧🇩", "❤️", "🎉"};
  strip.extras.stickers = {"love"};
  const ui::PixelRect caret{400, 300, 402, 322};

  ui::ProcessDrawing drawing;
  std::printf("%-10s %5s  %-28s %9s %9s %9s\n", "style", "scale", "", "median", "p99", "worst");
  for (const float scale : {1.0f, 2.0f}) {
    if (only_scale > 0 && scale != only_scale) continue;
    for (size_t style = 0; style < std::size(kStyleNames); ++style) {
      if (!only_style.empty() && only_style != kStyleNames[style]) continue;
      ui::ManualClock clock;
      ui::SteadyClock stopwatch;
      HeadlessWindowSystem screen(clock);
      screen.set_monitors({{{0, 0, 3840, 2160}, {0, 0, 3840, 2120}, std::uint32_t(96 * scale)}});
      const auto make = [&] {
        return std::make_unique<PopupWindows>(PopupConfig{
            screen, **text, glyphs, [&] { return std::make_unique<ui::CairoRenderer>(&drawing); }, clock,
            stopwatch, install, [] { return false; }, {}, {}, &drawing});
      };
      const auto show = [&](PopupWindows& p, const core::Suggestions& v) {
        p.show_candidates(v, &strip, caret, 18, "light", kStyleNames[style], "", nullptr);
      };
      auto popups = make();
      show(*popups, view);  // warms the caches
      double t = 0;
      const Figures fresh = measure(
          300, [&] { popups->hide_all_now(); clock.set(t += 10); }, [&] { show(*popups, view); });
      const Figures glide = measure(
          300,
          [&] {
            popups->hide_all_now();
            clock.set(t += 10);
            show(*popups, view);
            clock.set(t + 1);
            show(*popups, moved);
            clock.set(t + 1.12);
          },
          [&] { popups->on_timer(Popup::kCandidates); });
      std::unique_ptr<PopupWindows> cold_popups;
      const Figures cold = measure(
          30, [&] { cold_popups = make(); clock.set(t += 10); }, [&] { show(*cold_popups, view); });
      const auto line = [&](const char* what, const Figures& f, double target) {
        std::printf("%-10s %5.0f  %-28s %6.3f ms %6.3f ms %6.3f ms  (target p99 < %.0f ms%s)\n", kStyleNames[style],
                    double(scale), what, f.median, f.p99, f.worst, target, f.p99 < target ? "" : ", MISSED");
      };
      line("show, first full paint", fresh, 4);
      line("mid-glide frame", glide, 4);
      line("show, new window (cold)", cold, 8);
    }
  }
  return 0;
}
