// The candidate window's showings that kiv-snapshots draws and whose scenes
// the goldens hold: for every style, a plain list, a list with the extras
// strip, the same above the caret, next-word suggestions and the dictation
// card.
#pragma once

#include <filesystem>
#include <functional>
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

// One picture of kiv-snapshots as the window shows it once it has settled:
// its file name ("<style>-<theme>-<case>@<scale>x.png", or
// "panel-<tab>-<theme>@<scale>x.png"), the pop-up that shows it and the
// screen it is on.
struct SnapshotShown {
  std::string name;
  PopupWindows& popups;
  Popup popup;
  HeadlessWindowSystem& screen;
};

// Shows every picture of kiv-snapshots in turn, through the real window
// code on a headless screen with cairo: the five styles in both themes,
// each case, at scales 1 and 2, then the extras panel beside a guided list,
// every tab in both themes at both scales. `install_dir` holds the art.
void show_snapshots(ui::TextEngine& text, ui::GlyphSource& glyphs,
                    const std::filesystem::path& install_dir,
                    const std::function<void(const SnapshotShown&)>& shown);

}  // namespace kiv::candidate
