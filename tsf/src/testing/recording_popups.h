// A PopupHost that shows nothing and remembers everything it was asked:
// the last candidate view and panel view, the click callbacks it was
// given, whether the candidate window would be showing, and one line per
// call. For the tests of the service and the key benchmark. UI thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tsf/src/popup_host.h"

namespace kiv::tsf::testing {

class RecordingPopups final : public PopupHost {
 public:
  void show_candidates(const CandidateView& view, ClickCallback on_click) override;
  void hide_candidates() override;
  void show_extras_panel(const PanelView& view, ClickCallback on_click) override;
  void hide_extras_panel() override;
  void hide_windows_now() override;
  bool candidate_window_shown() override { return candidates_shown; }

  // Clicks the last shown window's callback, as a click on it would.
  void click(const ui::ClickAction& action);
  void click_panel(const ui::ClickAction& action);
  // Forgets the call lines.
  void clear() { calls.clear(); }

  std::optional<CandidateView> candidates;  // the last one shown
  std::optional<PanelView> panel;
  ClickCallback candidate_click;
  ClickCallback panel_click;
  bool candidates_shown = false;
  bool panel_shown = false;
  int shows = 0;
  // "show", "hide", "show panel", "hide panel", "hide now".
  std::vector<std::string> calls;
};

}  // namespace kiv::tsf::testing
