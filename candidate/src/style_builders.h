// Inside build_style: the state of one build and the builders of the five
// styles and of the tray. Not for use outside the style sources.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "candidate/src/style.h"

namespace kiv::candidate {

struct StyleBuild {
  Style& s;
  const StyleInputs& in;
  ArtShelf& art;
  std::vector<std::string> keys;  // row keys
  size_t sel;                     // selected row (0 without a selection)
  std::optional<ui::Highlight> highlight;
  float width, height;            // content size

  size_t count() const { return in.view->candidates.size(); }
  const std::string& text(size_t i) const { return in.view->candidates[i]; }
  void highlight_row(ui::Paint paint, ui::ShapeOutline outline) {
    highlight = ui::Highlight{"row:" + keys[sel], paint, outline, std::nullopt};
  }
};

void build_guided(StyleBuild& b);
void build_whisper(StyleBuild& b);
void build_spotlight(StyleBuild& b);
void build_perched(StyleBuild& b);
void build_cards(StyleBuild& b);

// The strip and the tray of the extras (strip.cc), after the style's items
// and the common finish.
void add_tray(StyleBuild& b);

}  // namespace kiv::candidate
