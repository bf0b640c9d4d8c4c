// Figures of the drawing path, at scales 1 and 2: a full paint of a
// nine-row candidate list with its shadow, an idle frame that recomposes one
// mascot over the saved frame, and the whole shadow of a 520 x 420 surface
// blurred from scratch.
// Prints the median and the 99th percentile of each.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "ui/src/cairo/cairo_glyph_renderer.h"
#include "ui/src/cairo/cairo_renderer.h"
#include "ui/src/cairo/pango_text_engine.h"
#include "ui/src/shadow.h"
#include "ui/src/software_pass.h"
#include "ui/tools/demo_scenes.h"

namespace {

using namespace kiv::ui;

void report(const char* what, float scale, int runs, const std::function<void(int)>& body) {
  std::vector<double> ms;
  for (int i = 0; i < runs + 20; ++i) {
    const auto start = std::chrono::steady_clock::now();
    body(i);
    const auto end = std::chrono::steady_clock::now();
    if (i >= 20) ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%-34s scale %.0f  median %7.3f ms  p99 %7.3f ms  (%d runs)\n", what, scale,
              ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 99 / 100)], runs);
}

}  // namespace

int main() {
  auto engine = PangoTextEngine::create();
  auto glyph_engine = PangoTextEngine::create();
  if (!engine || !glyph_engine) {
    std::fprintf(stderr, "kiv_draw_benchmark: no fonts\n");
    return 1;
  }
  CairoGlyphRenderer glyphs(std::move(*glyph_engine), ".");
  SyncGlyphSource source(glyphs);
  const std::vector<std::string> words = {"বাংলা", "বাংলায়", "বাংলাদেশ", "বাংলার", "বাঙালি",
                                          "বাংলাভাষা", "বানান", "বাঙলা", "বাংলো"};
  for (const float scale : {1.0f, 2.0f}) {
    Canvas canvas(std::make_unique<CairoRenderer>(), **engine, source);
    const Palette palette = palette_for_theme(false);
    LastFramePresenter presenter;
    kiv::core::SystemMonotonicClock stopwatch;

    const demo::Layout list =
        demo::candidate_list(canvas, palette, "bangla", words, 2, 18, rgb_hex(0x004A9B));
    AnimatedWindow moving;
    demo::show(moving, list, scale, false, 0);
    report("full paint, 9 rows, shadow", scale, 300,
           [&](int) { (void)paint_window(moving, canvas, presenter, stopwatch, 0.1); });

    // The list's crown is its one mascot.
    AnimatedWindow idle;
    demo::show(idle, list, scale, false, 0);
    (void)paint_window(idle, canvas, presenter, stopwatch, 10);  // builds the saved frame
    report("idle frame, one mascot", scale, 1000, [&](int i) {
      (void)paint_window(idle, canvas, presenter, stopwatch, 10 + (i + 1) / 31.0);
    });

    const std::int32_t w = 520, h = 420;
    std::vector<std::uint8_t> pixels(size_t(w) * h * 4, 0);
    for (std::int32_t y = 20; y < h - 20; ++y) {
      for (std::int32_t x = 20; x < w - 20; ++x) pixels[(size_t(y) * w + x) * 4 + 3] = 255;
    }
    ShadowCache cache;
    report("whole shadow 520 x 420 px", scale, 300, [&](int) {
      cache.valid = false;  // blurred anew each time
      shadow_whole_surface(cache, {pixels.data(), w, h}, shadow_radius(scale), shadow_offset(scale), 0.14f);
    });
  }
  return 0;
}
