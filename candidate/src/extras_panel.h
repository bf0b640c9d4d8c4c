// The extras panel: opening it beside the candidate window, and laying its
// content out (the five tabs, the Kaomoji tab's section chips, the scrolled
// grid of titled sections, the messages of an empty tab, the key hint) into
// a scene with the highlight on the selected cell.
//
// UI thread. A layout is a pure function of its inputs; the only state it
// changes is the PanelScroll it is given (and the canvas's layout cache).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "candidate/src/clipboard_history.h"
#include "candidate/src/panel_layout.h"
#include "candidate/src/popup_windows.h"

namespace kiv::candidate {

struct PanelTab {
  std::string_view name;
  float icon_width;
  size_t columns;
  float cell_height;
};

// Tab 0 Emoji .. 4 Clipboard; any other number is the Emoji tab.
const PanelTab& panel_tab(std::uint8_t tab);
// (440 - 5 x (columns - 1)) / columns.
float panel_column_width(size_t columns);

inline constexpr float kPanelWidth = 460;
inline constexpr float kEmojiCellSize = 24;
inline constexpr float kSmallestKaomoji = 7.7f;
inline constexpr size_t kClipboardShown = 60;  // characters shown whole

inline constexpr std::string_view kKeyHint =
    "Tab  next tab   \u00b7   arrows  move   \u00b7   Space  picks   \u00b7   Esc  closes";
inline constexpr std::string_view kLookingAtClipboard = "Looking at your clipboard history\u2026";
inline constexpr std::string_view kClipboardOff1 = "Turn on clipboard history (Windows + V) to see";
inline constexpr std::string_view kClipboardOff2 = "what you copied here.";
inline constexpr std::string_view kClipboardEmpty1 = "Things you copy show up here. Kiv only reads";
inline constexpr std::string_view kClipboardEmpty2 = "Windows\u2019 clipboard history; it never keeps them.";
inline constexpr std::string_view kNothingHere = "Nothing here yet.";

// A clipboard text as its cell shows it: every run of white space one
// space, none at the ends, and past 60 characters the first 58 and "…".
std::string clipboard_cell_text(std::string_view text);

struct PanelLayoutInputs {
  bool dark = false;
  const PanelContent* content = nullptr;
  const core::Recent* recent = nullptr;
  const ClipboardSnapshot* clipboard = nullptr;
  float grid_limit = kPanelGridLimit;  // 0 or less: 240
  const std::filesystem::path* install_dir = nullptr;  // holds the art folder
};

// None when a text cannot be laid out even as a single space; `scroll` is
// then left as it was.
std::optional<PanelLayout> layout_extras_panel(ui::Canvas& canvas, const PanelLayoutInputs& in,
                                               PanelScroll& scroll);

// The window's layout seam over the layout above, with the clipboard
// history's snapshot of the moment.
PanelLayouter extras_panel_layouter(std::shared_ptr<const ClipboardHistory> history,
                                    std::filesystem::path install_dir);

// Opens the panel beside the candidate window, or updates it when it is
// open; hides it when the candidate window is busy or not shown. Opening
// resets its scroll and starts a read of the clipboard history, which posts
// kClipboardReady to the panel when it is done.
void show_extras_panel(PopupWindows& popups, const PanelContent& content, const core::Recent& recent,
                       bool dark, ClickCallback on_click,
                       const std::shared_ptr<ClipboardHistory>& history);

}  // namespace kiv::candidate
