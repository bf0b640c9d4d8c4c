// kiv-sim's text pop-up: what the candidate window and the extras panel
// would show, kept as text, and the clicks a user makes on them. A hidden
// window takes no click, as on screen; a window that starts hiding lets its
// click sink go at once, as a fading window drops its callback.
//
// Owned by the simulated thread manager (the host's side of SimHost); one
// thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/src/extras/extras.h"
#include "tsf/src/com.h"
#include "tsf/src/linux/sim_host.h"
#include "ui/src/scene.h"

namespace kiv::tsf::sim {

class SimPopups {
 public:
  struct Candidates {
    std::string title;
    std::vector<std::string> rows;
    std::optional<size_t> selected;
    bool strip = false;
    // extras_strip's items of the shown lists.
    std::vector<core::ExtrasItem> strip_items;
    std::optional<size_t> strip_selection;
    Rect caret;
    std::string style;
    std::string theme;
  };
  struct Panel {
    uint8_t tab = 0;
    uint64_t cell = 0;
    bool dark = false;
    std::vector<std::string> cells;
    std::string message;
  };

  void show_candidates(const SimCandidateView& view, SimClickSink* clicks);
  void show_panel(const SimPanelView& view, SimClickSink* clicks);
  void hide(SimHide how);

  bool candidates_shown() const { return candidates_ && candidates_shown_; }
  bool panel_shown() const { return panel_ && panel_shown_; }
  // The last content; kept while the window is hidden.
  const std::optional<Candidates>& candidates() const { return candidates_; }
  const std::optional<Panel>& panel() const { return panel_; }
  int shows() const { return shows_; }

  // A click on the window the action belongs to (the panel's tabs and
  // cells, the candidate window's rows, strip items and microphone); false
  // when that window is not on screen.
  bool click(const ui::ClickAction& action);

  // The windows on screen as text lines, none when nothing shows.
  std::vector<std::string> lines() const;

 private:
  std::optional<Candidates> candidates_;
  std::optional<Panel> panel_;
  bool candidates_shown_ = false;
  bool panel_shown_ = false;
  ComRef<SimClickSink> candidate_clicks_;
  ComRef<SimClickSink> panel_clicks_;
  int shows_ = 0;
};

// "[আমি]": a shown row, the selected one in brackets.
std::string shown_rows(const SimPopups::Candidates& shown);

}  // namespace kiv::tsf::sim
