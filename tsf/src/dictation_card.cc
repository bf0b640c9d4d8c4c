/*
 * Turns the dictation state into a candidate view and passes it to the popups. A waiting text
 * gives three rows, otherwise the status is the only one. It returns early, leaving the popups as
 * they are, when another window is in front or there is no session.
 */
#include "tsf/src/dictation_card.h"

#include <string>

#include "core/src/base/utf.h"
#include "dictation/src/dictation_state.h"

namespace kiv::tsf {

std::string_view first_scalars(std::string_view text, size_t count) {
  size_t pos = 0;
  // Each step moves pos past one whole scalar, so the cut never falls inside a multi-byte
  // sequence; a short text is returned whole.
  for (size_t n = 0; n < count && pos < text.size(); ++n) (void)core::decode_utf8(text, pos);
  return text.substr(0, pos);
}

void show_dictation_card(const Service& service) {
  CandidateView view;
  {
    auto fields = service.write();
    // A window of 0 skips the comparison, so the card is drawn over whatever is in front.
    if (fields->dictation_window != 0 &&
        fields->dictation_window != service.platform().desktop->foreground_window()) {
      return;
    }
    core::Session* session = engine_session(*service.module, *fields);
    if (session == nullptr) return;
    const dictation::DictationState& d = fields->dictation;
    if (!d.text.empty()) {
      view.list.candidates = {std::string(kInsertRow) + std::string(first_scalars(d.text, kCardTextLength)),
                              std::string(kOriginalRow) +
                                  std::string(first_scalars(d.original, kCardTextLength)),
                              std::string(kNewDictationRow)};
    } else {
      view.list.candidates = {d.status};
    }
    const core::Settings settings = session->context().settings();
    view.list.roman = std::string(kDictationTitle);
    view.list.selected_index = 0;
    view.strip = PanelContent{};
    view.caret = fields->caret_rect;
    view.font_size = settings.font_size;
    view.theme = settings.candidate_theme;
    view.style = settings.candidate_style;
    view.crown = settings.crown_color;
  }
  service.popups().show_candidates(view, click_callback(service));
}

}  // namespace kiv::tsf
