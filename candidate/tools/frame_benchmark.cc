// Figures of the candidate window per style, at scales 1 and 2, with nine
// candidates, three emoji and a sticker in the strip, with the platform's
// drawing (pango, cairo and the Noto fonts on Linux; DirectWrite and
// Direct2D on Windows, run under wine): a fresh show_candidates with its first full paint and shadow,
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
#include "candidate/tools/snapshot_backend.h"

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
  const fs::path install = fs::temp_directory_path() / "kiv-candidate-frame-benchmark";
  auto backend = snapshot_backend(install);
  if (!backend) {
    std::fprintf(stderr, "kiv_candidate_frame_benchmark: %s\n", backend.error().detail.c_str());
    return 1;
  }
  const std::unique_ptr<ui::Renderer> sticker_renderer = backend->make_renderer();
  if (auto status = write_sample_sticker(*backend->text, *sticker_renderer, install / "art" / "sticker-love.png");
      !status.ok()) {
    std::fprintf(stderr, "kiv_candidate_frame_benchmark: %s\n", status.error().detail.c_str());
    return 1;
  }
  ui::SyncGlyphSource glyphs(*backend->glyphs);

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

  std::printf("%-10s %5s  %-28s %9s %9s %9s\n", "style", "scale", "", "median", "p99", "worst");
  for (const float scale : {1.0f, 2.0f}) {
    if (only_scale > 0 && scale != only_scale) continue;
    for (size_t style = 0; style < std::size(kStyleNames); ++style) {
      if (!only_style.empty() && only_style != kStyleNames[style]) continue;
      core::testing::FakeMonotonicClock clock;
      core::SystemMonotonicClock stopwatch;
      HeadlessWindowSystem screen(clock);
      screen.set_monitors({{{0, 0, 3840, 2160}, {0, 0, 3840, 2120}, std::uint32_t(96 * scale)}});
      const auto make = [&] {
        return std::make_unique<PopupWindows>(PopupConfig{
            screen, *backend->text, glyphs, backend->make_renderer, clock, stopwatch, install, [] { return false; },
            {}, {}, backend->process.get()});
      };
      const auto show = [&](PopupWindows& p, const core::Suggestions& v) {
        p.show_candidates(v, &strip, caret, 18, "light", kStyleNames[style], "", nullptr);
      };
      auto popups = make();
      show(*popups, view);  // warms the caches
      double t = 0;
      const Figures fresh = measure(
          300, [&] { popups->hide_all_now(); clock.set_seconds(t += 10); }, [&] { show(*popups, view); });
      const Figures glide = measure(
          300,
          [&] {
            popups->hide_all_now();
            clock.set_seconds(t += 10);
            show(*popups, view);
            clock.set_seconds(t + 1);
            show(*popups, moved);
            clock.set_seconds(t + 1.12);
          },
          [&] { popups->on_timer(Popup::kCandidates); });
      std::unique_ptr<PopupWindows> cold_popups;
      const Figures cold = measure(
          30, [&] { cold_popups = make(); clock.set_seconds(t += 10); }, [&] { show(*cold_popups, view); });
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
