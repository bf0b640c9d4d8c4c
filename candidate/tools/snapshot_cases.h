// The candidate window's showings that kiv-snapshots draws and whose scenes
// the goldens hold: for every style, a plain list, a list with the extras
// strip, the same above the caret, next-word suggestions and the dictation
// card.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "candidate/src/panel_content.h"
#include "candidate/src/style.h"
#include "core/src/records/suggestions.h"
#include "ui/src/geometry.h"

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

}  // namespace kiv::candidate
