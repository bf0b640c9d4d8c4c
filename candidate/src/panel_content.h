// The extras record behind the candidate window's extras strip and the
// extras panel: the extras that suit the typed text, which strip item has
// the keyboard focus, and which panel tab is open on which cell.
//
// The text service keeps one in its state and hands the windows copies; the
// windows only read them. A plain value, used on the UI thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/src/extras/extras.h"

namespace kiv::candidate {

inline constexpr std::uint8_t kPanelClosed = 255;

struct PanelContent {
  // The strip item that has the keyboard focus; none while the candidate
  // list has it.
  std::optional<size_t> strip_selection;
  // The roman text the lists were computed for; empty for next-word
  // suggestions.
  std::string key_text;
  // The emoji, stickers, GIFs and kaomoji of the word, and the word.
  core::ExtrasForWord extras;
  size_t selected_cell = 0;          // in the open panel tab
  std::uint8_t tab = kPanelClosed;   // 0 Emoji .. 4 Clipboard

  bool strip_focused() const { return strip_selection.has_value(); }
  bool operator==(const PanelContent&) const = default;
};

}  // namespace kiv::candidate
