#include "candidate/tools/snapshot_cases.h"

#include <cstdio>

#include "candidate/src/extras_panel.h"
#include "candidate/src/scene_dump.h"
#include "candidate/src/strip.h"
#include "ui/src/cairo/cairo_renderer.h"

namespace kiv::candidate {

namespace {

core::Suggestions list(std::string roman, std::vector<std::string> candidates, size_t selected,
                       std::vector<size_t> not_standard = {}) {
  core::Suggestions view;
  view.roman = std::move(roman);
  view.candidates = std::move(candidates);
  view.selected_index = selected;
  view.not_standard = std::move(not_standard);
  return view;
}

constexpr const char* kCrowns[] = {"navy", "sky", "leaf", "coral", "grape"};

struct Screen {
  explicit Screen(float scale) {
    const auto px = [scale](std::int32_t v) { return std::int32_t(v * scale); };
    windows.set_monitors({{{0, 0, px(1920), px(1080)}, {0, 0, px(1920), px(1040)}, std::uint32_t(96 * scale)}});
  }
  ui::ManualClock clock;
  HeadlessWindowSystem windows{clock};
  ui::SteadyClock stopwatch;
};

PopupConfig config(Screen& screen, ui::TextEngine& text, ui::GlyphSource& glyphs,
                   const std::filesystem::path& install_dir, ui::ProcessDrawing& drawing) {
  return PopupConfig{screen.windows, text, glyphs,
                     [&drawing] { return std::make_unique<ui::CairoRenderer>(&drawing); }, screen.clock,
                     screen.stopwatch, install_dir, [] { return false; },
                     extras_panel_layouter(nullptr, install_dir), {}, &drawing};
}

// The extras panel beside a guided list.
void show_panels(ui::TextEngine& text, ui::GlyphSource& glyphs, const std::filesystem::path& install_dir,
                 ui::ProcessDrawing& drawing, const std::function<void(const SnapshotShown&)>& shown) {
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
    Screen screen(scale);
    const auto px = [scale](std::int32_t v) { return std::int32_t(v * scale); };
    PopupWindows popups(config(screen, text, glyphs, install_dir, drawing));
    double t = 0;
    for (const bool dark : {false, true}) {
      for (std::uint8_t tab = 0; tab < 5; ++tab) {
        content.tab = tab;
        popups.show_candidates(view, &content, {px(200), px(200), px(202), px(222)}, 18, dark ? "dark" : "light",
                               "guided", "", nullptr);
        screen.clock.set(t + 2);
        screen.windows.advance_to(t + 2);
        show_extras_panel(popups, content, recent, dark, nullptr, nullptr);
        screen.clock.set(t + 4);
        screen.windows.advance_to(t + 4);
        // The pictures it asked for are drawn by now: the notice repaints.
        popups.on_app(Popup::kPanel, AppMessage::kGlyphsReady, 0);
        screen.clock.set(t + 5);
        screen.windows.advance_to(t + 5);
        char name[96];
        std::snprintf(name, sizeof name, "panel-%s-%s@%.0fx.png", tabs[tab], dark ? "dark" : "light", double(scale));
        shown({name, popups, Popup::kPanel, screen.windows});
        popups.hide_all_now();
        t += 10;
      }
    }
  }
}

}  // namespace

void show_snapshots(ui::TextEngine& text, ui::GlyphSource& glyphs, const std::filesystem::path& install_dir,
                    const std::function<void(const SnapshotShown&)>& shown) {
  // One for both scales and the panels: later windows take what earlier
  // ones made, as in the text service.
  ui::ProcessDrawing drawing;
  for (const float scale : {1.0f, 2.0f}) {
    Screen screen(scale);
    const auto px = [scale](std::int32_t v) { return std::int32_t(v * scale); };
    PopupWindows popups(config(screen, text, glyphs, install_dir, drawing));
    double t = 0;
    for (size_t style = 0; style < std::size(kStyleNames); ++style) {
      for (const bool dark : {false, true}) {
        for (const SnapshotCase& c : snapshot_cases()) {
          const ui::PixelRect caret{px(c.caret.left), px(c.caret.top), px(c.caret.right), px(c.caret.bottom)};
          popups.show_candidates(c.view, c.strip ? &*c.strip : nullptr, caret, 18, dark ? "dark" : "light",
                                 kStyleNames[style], kCrowns[style], nullptr);
          // Past every entrance: the frame a person looks at.
          screen.clock.set(t + 2);
          screen.windows.advance_to(t + 2);
          char name[96];
          std::snprintf(name, sizeof name, "%s-%s-%s@%.0fx.png", kStyleNames[style], dark ? "dark" : "light",
                        c.name.c_str(), double(scale));
          shown({name, popups, Popup::kCandidates, screen.windows});
          popups.hide_all_now();
          t += 10;
        }
      }
    }
  }
  show_panels(text, glyphs, install_dir, drawing, shown);
}

std::vector<SnapshotCase> snapshot_cases() {
  PanelContent love;
  love.key_text = "valobasi";
  love.extras.emoji = {"❤️", "😍", "🥰"};
  love.extras.stickers = {"love"};
  love.extras.word = "ভালোবাসি";
  const core::Suggestions valobasi =
      list("valobasi", {"ভালোবাসি", "ভালবাসি", "ভালোবাসা", "ভালোবাসে"}, 0, {1});
  return {
      {"plain", list("ami", {"আমি", "আমার", "আমায়", "আমরা", "আমাদের"}, 1), std::nullopt,
       {400, 300, 402, 322}, false},
      {"strip", valobasi, love, {400, 300, 402, 322}, false},
      {"above", valobasi, love, {400, 990, 402, 1012}, true},
      {"next-word", list("next word · Tab", {"ভাত", "বাংলায়", "তোমাকে", "খুব", "আজ"}, kNoSelection),
       PanelContent{}, {400, 300, 402, 322}, false},
      {"dictation",
       list("Local dictation · click mic to stop",
            {"Insert: আমি বাংলায় গান গাই", "Original: ami banglay gan gai", "Start new dictation"}, 0),
       PanelContent{}, {400, 300, 402, 322}, false},
  };
}

std::string style_scenes(ui::Canvas& canvas, StyleTag style) {
  ArtShelf no_art("/nonexistent");
  std::string out;
  for (const SnapshotCase& c : snapshot_cases()) {
    const StyleInputs in{style, false, "", &c.view, 18, c.strip ? &*c.strip : nullptr, c.above};
    out += "== " + c.name + "\n";
    auto layout = build_style(canvas, in, no_art);
    out += layout ? dump_layout(*layout) : "failed: " + layout.error().detail + "\n";
  }
  return out;
}

}  // namespace kiv::candidate
