// The candidate window's showings that kiv-snapshots draws and whose scenes
// the goldens hold: for every style, a plain list, a list with the extras
// strip, the same above the caret, next-word suggestions and the dictation
// card; and the extras panel beside a list, every tab. The extras are the
// ones the text service finds for the typed word (core::emoji_for_words),
// so the strip, the panel and its section titles are what a typist sees.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "candidate/src/headless_window_system.h"
#include "candidate/src/panel_content.h"
#include "candidate/src/popup_windows.h"
#include "candidate/src/style.h"
#include "core/src/records/suggestions.h"
#include "ui/src/geometry.h"
#include "ui/src/glyph_source.h"
#include "ui/src/process_drawing.h"
#include "ui/src/renderer.h"
#include "ui/src/text_engine.h"

namespace kiv::candidate {

inline constexpr const char* kStyleNames[] = {"guided", "whisper", "spotlight", "perched", "cards"};

struct SnapshotCase {
  std::string name;  // "plain", "strip", "above", "next-word", "dictation"
  core::Suggestions view;
  std::optional<PanelContent> strip;
  // On a 1920 x 1080 screen whose work area ends at 1040, at scale 1.
  ui::PixelRect caret;
  bool above = false;  // the side the window takes there
};

std::vector<SnapshotCase> snapshot_cases();

// The scenes of one style's cases as laid out with `canvas` (the fake text
// engine for the goldens), with no art files.
std::string style_scenes(ui::Canvas& canvas, StyleTag style);

// What draws the pictures: a text engine, the renderer of emoji and art
// pictures (the windows' renderer thread), and a renderer for each window.
// Pango and cairo on Linux, DirectWrite and Direct2D on Windows.
struct SnapshotDrawing {
  ui::TextEngine& text;
  ui::GlyphRenderer& glyphs;
  std::function<std::unique_ptr<ui::Renderer>()> make_renderer;
  // What the windows of the process share; none: each makes its own.
  ui::ProcessDrawing* process = nullptr;
};

// One picture of kiv-snapshots as the window shows it once it has settled
// and drawn every emoji and picture it asked for: its file name
// ("<style>-<theme>-<case>@<scale>x.png", or "panel-<tab>-<theme>@<scale>x.png"),
// the pop-up that shows it and the screen it is on.
struct SnapshotShown {
  std::string name;
  PopupWindows& popups;
  Popup popup;
  HeadlessWindowSystem& screen;
};

// A picture at the grain the pixel goldens keep (testdata/pictures), where
// font hinting no longer shows: the mean of each square of 4 pixels at
// scale 1 and of 8 at scale 2 (the name's "@2x"), the last squares cut at
// the edges.
ui::ImageFrame coarse_picture(const ui::ImageFrame& frame, std::string_view name);

// Shows every picture of kiv-snapshots in turn through the real window code
// on a headless screen: the five styles in both themes, each case, at
// scales 1 and 2, then the extras panel beside a guided list, every tab in
// both themes at both scales. `install_dir` holds the art. Before each
// picture is handed to `shown` the window is given the time the renderer
// thread's notices need, until it has taken every emoji and picture it
// asked for. The answer: what could not be drawn, one line each
// ("<picture>: <key>"), for an art file that is missing or does not
// decode, or an emoji the renderer cannot draw.
std::vector<std::string> show_snapshots(const SnapshotDrawing& drawing, const std::filesystem::path& install_dir,
                                        const std::function<void(const SnapshotShown&)>& shown);

}  // namespace kiv::candidate
