// What the text service asks of its two pop-ups, the candidate window and
// the extras panel: show the candidate list (or the next-word suggestions,
// or the dictation card) at the caret, show the extras panel, start hiding
// either, hide both at once, and whether the candidate window is showing.
// The service decides what they show (refresh.h); a PopupHost only shows it.
//
// Implementations: RecordingPopups (recording_popups.h, the tests and the
// key benchmark); on Linux the linked pop-ups (sim_host.h), which hand the
// views to kiv-sim's text pop-up; the candidate window's own PopupWindows
// behind an adapter on Windows and under kiv-sim --window. One PopupHost per
// process, owned by the Module's Platform; each call acts on the pop-ups of
// the calling UI thread, so an implementation over real windows keeps them
// per thread. Never called while the service state is borrowed: a click
// callback may run the service again from inside a window's procedure.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "candidate/src/panel_content.h"
#include "core/src/records/recent.h"
#include "core/src/records/suggestions.h"
#include "tsf/src/document_context.h"
#include "ui/src/scene.h"

namespace kiv::tsf {

// The extras record of the service and of the pop-ups: one type.
using PanelContent = candidate::PanelContent;
using candidate::kPanelClosed;

// What a click on a pop-up reports, called after the window let its own
// state go. The same type as the candidate window's ClickCallback.
using ClickCallback = std::shared_ptr<const std::function<void(const ui::ClickAction&)>>;

// The arguments of one show of the candidate window.
struct CandidateView {
  core::Suggestions list;
  // The extras strip under the list; none when rich suggestions are off.
  std::optional<PanelContent> strip;
  Rect caret;
  double font_size = 0;
  std::string theme;
  std::string style;
  std::string crown;

  bool operator==(const CandidateView&) const = default;
};

// The arguments of one show of the extras panel.
struct PanelView {
  PanelContent content;
  core::Recent recent;
  bool dark = false;

  bool operator==(const PanelView&) const = default;
};

class PopupHost {
 public:
  virtual ~PopupHost() = default;
  virtual void show_candidates(const CandidateView& view, ClickCallback on_click) = 0;
  // Starts the fade-out of the candidate window, and of the panel with it.
  virtual void hide_candidates() = 0;
  virtual void show_extras_panel(const PanelView& view, ClickCallback on_click) = 0;
  // Starts the fade-out of the panel and drops its content.
  virtual void hide_extras_panel() = 0;
  // Both at once, without a fade (deactivation).
  virtual void hide_windows_now() = 0;
  // The candidate window exists on this thread, is visible and is not
  // fading out.
  virtual bool candidate_window_shown() = 0;
};

}  // namespace kiv::tsf
