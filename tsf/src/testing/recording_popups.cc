/*
 * Keeps the state real pop-up windows would have, so that tests can read it and replay clicks.
 * Showing stores the view and its callback, hiding drops the callback, and a simulated click goes
 * to the callback held at that moment.
 */
#include "tsf/src/testing/recording_popups.h"

namespace kiv::tsf::testing {

namespace {

void call(const ClickCallback& callback, const ui::ClickAction& action) {
  // A copy, because the call may replace the callback.
  const ClickCallback held = callback;
  if (held) (*held)(action);
}

}  // namespace

void RecordingPopups::show_candidates(const CandidateView& view, ClickCallback on_click) {
  candidates = view;
  candidate_click = std::move(on_click);
  candidates_shown = true;
  ++shows;
  calls.push_back("show");
}

void RecordingPopups::hide_candidates() {
  // A hiding window drops its callback: a click during the fade does nothing.
  if (candidates_shown) candidate_click.reset();
  candidates_shown = false;
  // The panel goes with the candidates, so calls gains "hide" and then "hide panel", even when
  // neither was shown.
  calls.push_back("hide");
  hide_extras_panel();
}

void RecordingPopups::show_extras_panel(const PanelView& view, ClickCallback on_click) {
  panel = view;
  panel_click = std::move(on_click);
  panel_shown = true;
  calls.push_back("show panel");
}

void RecordingPopups::hide_extras_panel() {
  if (panel_shown) panel_click.reset();
  panel_shown = false;
  panel.reset();
  calls.push_back("hide panel");
}

void RecordingPopups::hide_windows_now() {
  // Both callbacks go whatever was shown, and one line is added instead of two. The last candidate
  // view stays readable.
  candidate_click.reset();
  panel_click.reset();
  candidates_shown = false;
  panel_shown = false;
  panel.reset();
  calls.push_back("hide now");
}

void RecordingPopups::click(const ui::ClickAction& action) { call(candidate_click, action); }

void RecordingPopups::click_panel(const ui::ClickAction& action) { call(panel_click, action); }

}  // namespace kiv::tsf::testing
