/*
 * Keeps the latest content of the candidate window and the panel as text, prints it as lines and
 * passes clicks to the sink that came with it. Each show replaces the content, the visible flag
 * and the sink together. Hiding drops the sink at once; the candidates' content outlives it, while
 * the panel's does not. Clicks are routed by their tag, and a click on a hidden window is refused.
 */
#include "tsf/src/sim/sim_popups.h"

#include <array>
#include <string_view>

namespace kiv::tsf::sim {

namespace {

// The value with all bits set marks "nothing selected" in the views; it becomes an empty optional
// and never an index.
constexpr uint64_t kNone = static_cast<uint64_t>(-1);
constexpr std::array<std::string_view, 5> kTabNames = {"Emoji", "Stickers", "GIFs", "Kaomoji",
                                                       "Clipboard"};

std::vector<std::string> texts_of(const SimText* texts, uint32_t count) {
  std::vector<std::string> out;
  // A null list gives no texts, whatever its count says.
  if (texts == nullptr) return out;
  for (uint32_t i = 0; i < count; ++i) out.push_back(sim_text(texts[i]));
  return out;
}

std::string item_text(const core::ExtrasItem& item) {
  switch (item.kind) {
    case core::ExtrasKind::Sticker:
      return "sticker:" + item.text;
    case core::ExtrasKind::Gif:
      return "gif:" + item.text;
    case core::ExtrasKind::Tab:
      // The range is tested before the table is indexed; a tab outside 0 to 4 gets a plain label.
      return item.tab >= 0 && item.tab < 5 ? std::string(kTabNames[item.tab]) : "tab";
    default:
      return item.text;
  }
}

std::string marked(std::string text, bool selected) {
  return selected ? "[" + text + "]" : text;
}

}  // namespace

void SimPopups::show_candidates(const SimCandidateView& view, SimClickSink* clicks) {
  // Filled from scratch and moved in at the end, so a view without a strip leaves no strip items
  // from an earlier show.
  Candidates shown;
  shown.title = sim_text(view.title);
  shown.rows = texts_of(view.rows, view.row_count);
  if (view.selected != kNone) shown.selected = static_cast<size_t>(view.selected);
  shown.strip = view.strip != 0;
  if (shown.strip) {
    core::ExtrasForWord extras;
    extras.emoji = texts_of(view.emoji, view.emoji_count);
    extras.stickers = texts_of(view.stickers, view.sticker_count);
    extras.gifs = texts_of(view.gifs, view.gif_count);
    shown.strip_items = core::extras_strip(extras);
    // Counts along the combined list from extras_strip, not within the emoji, sticker or GIF list.
    if (view.strip_selection != kNone) {
      shown.strip_selection = static_cast<size_t>(view.strip_selection);
    }
  }
  shown.caret = view.caret;
  shown.style = sim_text(view.style);
  shown.theme = sim_text(view.theme);
  candidates_ = std::move(shown);
  candidates_shown_ = true;
  candidate_clicks_ = ComRef<SimClickSink>::share(clicks);
  ++shows_;
}

void SimPopups::show_panel(const SimPanelView& view, SimClickSink* clicks) {
  // The values follow the order of Panel's fields; moving a field there means changing this line
  // too.
  panel_ = Panel{view.tab, view.cell, view.dark != 0, texts_of(view.cells, view.cell_count),
                 sim_text(view.message)};
  panel_shown_ = true;
  panel_clicks_ = ComRef<SimClickSink>::share(clicks);
}

void SimPopups::hide(SimHide how) {
  // kPanel closes the panel alone and leaves the candidates with their sink; other values close
  // both windows.
  if (how != SimHide::kPanel) {
    candidates_shown_ = false;
    candidate_clicks_.reset();
  }
  // The panel goes with the candidate window, and loses its content.
  panel_shown_ = false;
  panel_.reset();
  panel_clicks_.reset();
}

bool SimPopups::click(const ui::ClickAction& action) {
  const bool on_panel =
      action.tag == ui::ClickAction::kExtrasTab || action.tag == ui::ClickAction::kExtrasCell;
  // A copy: the click may show or hide the windows and so replace the sink.
  const ComRef<SimClickSink> sink = on_panel ? panel_clicks_ : candidate_clicks_;
  // Both the sink and the visible flag are needed, since a window may have been shown with no sink
  // to click.
  if (!sink || (on_panel ? !panel_shown() : !candidates_shown())) return false;
  sink->click(action.tag, action.small, action.index);
  return true;
}

std::string shown_rows(const SimPopups::Candidates& shown) {
  std::string out;
  for (size_t i = 0; i < shown.rows.size(); ++i) {
    if (!out.empty()) out += " ";
    // An empty selection equals no index, so no row is bracketed then.
    out += marked(shown.rows[i], shown.selected == i);
  }
  return out;
}

std::vector<std::string> SimPopups::lines() const {
  std::vector<std::string> out;
  if (candidates_shown()) {
    const Candidates& shown = *candidates_;
    out.push_back("+-- " + shown.title + " (" + shown.style + ", " + shown.theme + ")");
    for (size_t i = 0; i < shown.rows.size(); ++i) {
      // Rows are numbered from 1, one more than their index.
      out.push_back("| " + std::to_string(i + 1) + " " + marked(shown.rows[i], shown.selected == i));
    }
    if (shown.strip) {
      std::string strip = "| strip:";
      for (size_t i = 0; i < shown.strip_items.size(); ++i) {
        strip += " " + marked(item_text(shown.strip_items[i]), shown.strip_selection == i);
      }
      out.push_back(strip + " | mic");
    }
    out.push_back("+--");
  }
  if (panel_shown()) {
    const Panel& panel = *panel_;
    // A tab number past the table reads as "closed".
    const std::string tab =
        panel.tab < kTabNames.size() ? std::string(kTabNames[panel.tab]) : "closed";
    out.push_back("panel: " + tab + ", cell " + std::to_string(panel.cell) +
                  (panel.dark ? " (dark)" : " (light)"));
    if (panel.cells.empty()) {
      out.push_back("| " + panel.message);
    } else {
      // A window of cells around the selected one.
      constexpr size_t kShown = 12;
      // A cell past the end falls back to the last one; the list is not empty here, so the
      // subtraction cannot wrap.
      const size_t cell = panel.cell < panel.cells.size() ? size_t(panel.cell) : panel.cells.size() - 1;
      // Keeps up to four cells before the selected one. With 30 cells and cell 10 selected, first
      // is 6 and cells 6 to 17 show, with an ellipsis at both ends. With cell 3, first is 0 and
      // the leading ellipsis is gone.
      const size_t first = cell < 4 ? 0 : cell - 4;
      std::string row = first > 0 ? "| \u2026" : "|";
      for (size_t i = first; i < panel.cells.size() && i < first + kShown; ++i) {
        row += " " + marked(panel.cells[i], i == cell);
      }
      if (first + kShown < panel.cells.size()) row += " \u2026";
      // The number in brackets is the full count of cells, not of those shown.
      out.push_back(row + " (" + std::to_string(panel.cells.size()) + ")");
    }
  }
  return out;
}

}  // namespace kiv::tsf::sim
