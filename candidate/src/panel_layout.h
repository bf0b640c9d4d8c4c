// What the extras panel's window keeps between layouts and what a layout
// gives it. The panel's layout itself is a seam: the window calls it on
// every refresh with the room it may take.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "candidate/src/panel_content.h"
#include "core/src/records/recent.h"
#include "ui/src/canvas.h"
#include "ui/src/scene.h"

namespace kiv::candidate {

// The panel's scroll state, reset when it opens.
struct PanelScroll {
  bool jump_pending = false;
  std::uint64_t jump_section = 0;   // a section chip was clicked
  std::uint8_t last_tab = kPanelClosed;
  std::uint64_t last_cell = 0;
  float offset = 0;                 // DIPs
  float grid_limit = 0;             // the grid height limit of the last layout
  bool operator==(const PanelScroll&) const = default;
};

struct PanelLayout {
  ui::Scene scene;
  float width = 0, height = 0;  // content size, without the window's margins
  float grid_height = 0;        // of the scrolled grid, within `height`
  // The least grid height that still shows one whole row of the tab's
  // cells (with a section's title above it): what a short work area may
  // take from the grid, and no more.
  float least_grid = 0;
};

// Lays the panel out with grid height `grid_limit`, updating `scroll`;
// none when there is nothing to show.
using PanelLayouter = std::function<std::optional<PanelLayout>(
    ui::Canvas& canvas, bool dark, const PanelContent& content, const core::Recent& recent,
    float grid_limit, PanelScroll& scroll)>;

inline constexpr float kPanelGridLimit = 240;

}  // namespace kiv::candidate
