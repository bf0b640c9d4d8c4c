/*
 * Turns a click on the pop-ups into an edit of the document, a change of the panel's state or a
 * call into dictation. Where a handler needs the shared fields, it copies or changes them in a
 * short block that holds service.write() and acts after the block, with the state let go. Text for
 * the document goes through update_document, which requests an edit session on the document stored
 * in the fields.
 */
#include "tsf/src/clicks.h"

#include <optional>
#include <string>
#include <utility>

#include "tsf/src/dictation_service.h"
#include "tsf/src/edit_session.h"
#include "tsf/src/panel_keys.h"
#include "tsf/src/refresh.h"

namespace kiv::tsf {

namespace {

// Writes `action` into the document of the last key, if there is one.
void update_document(const Service& service, ComRef<DocumentContext> document,
                     UpdateAction action, uint32_t flags) {
  // Without a document the action is dropped; the outcome of the request is ignored too, so a
  // refused edit goes unreported here.
  if (!document) return;
  (void)request_edit_session(*service.module, service.state, *document, std::move(action), flags);
}

void choose_candidate(const Service& service, size_t index) {
  const AppIdentity app = current_app(*service.platform().process);
  ComRef<DocumentContext> document;
  std::optional<std::string> chosen;
  {
    auto fields = service.write();
    document = fields->document;
    if (core::Session* session = engine_session(*service.module, *fields)) {
      chosen = session->choose(index, app.id, app.name);
    }
  }
  // An edit is requested only when the session gave a text, but the candidates are hidden either
  // way.
  if (chosen) update_document(service, std::move(document), UpdateAction{"", chosen, {}}, kEditReadWrite);
  service.popups().hide_candidates();
}

void click_row(const Service& service, size_t row) {
  bool waiting_result = false;
  bool next_words = false;
  {
    auto fields = service.write();
    // While a worker is set, a row click does nothing at all.
    if (fields->worker) return;
    // Dictated text not yet inserted comes first, then next words, then candidates; all three are
    // decided under one lock so that they describe the same moment.
    waiting_result = !fields->dictation.text.empty() && !fields->dictation_inserted;
    // Row 2 discards the waiting text before toggle_dictation runs; the other rows insert it, with
    // row 1 passing true.
    if (waiting_result && row == 2) fields->dictation.text.clear();
    const core::Session* session = engine_session(*service.module, *fields);
    // A null session counts as not composing, and is_composing is then not asked.
    next_words = !fields->next_words.empty() && (session == nullptr || !is_composing(*fields));
  }
  if (waiting_result) {
    if (row == 2) {
      toggle_dictation(service);
    } else {
      insert_dictation_result(service, row == 1, true);
    }
  } else if (next_words) {
    pick_suggestion(service, row, false);
  } else {
    choose_candidate(service, row);
  }
}

}  // namespace

void handle_window_click(const Service& service, const ui::ClickAction& action) {
  switch (action.tag) {
    case ui::ClickAction::kToggleDictation:
      toggle_dictation(service);
      return;
    case ui::ClickAction::kRow:
      click_row(service, static_cast<size_t>(action.index));
      return;
    case ui::ClickAction::kExtrasItem:
      pick_extra_item(service, static_cast<size_t>(action.index), false, false);
      return;
    case ui::ClickAction::kExtrasTab: {
      {
        auto fields = service.write();
        // The old cell index belonged to the tab being left, so the new tab starts at its first
        // cell.
        fields->panel.selected_cell = 0;
        fields->panel.tab = action.small;
      }
      refresh_ui(service);
      return;
    }
    case ui::ClickAction::kExtrasCell: {
      {
        auto fields = service.write();
        if (fields->panel.tab != kPanelClosed) {
          fields->panel.selected_cell = static_cast<size_t>(action.index);
        }
      }
      pick_panel_cell(service, false);
      return;
    }
    default:
      // A jump to a section is the panel's own; nothing else is a hit.
      return;
  }
}

void pick_suggestion(const Service& service, size_t index, bool synchronous) {
  const AppIdentity app = current_app(*service.platform().process);
  std::string word;
  ComRef<DocumentContext> document;
  {
    auto fields = service.write();
    // The list may be shorter than the index expects; then nothing is inserted, learned or
    // redrawn.
    if (index >= fields->next_words.size()) return;
    word = fields->next_words[index];
    fields->selected_suggestion.reset();
    if (core::Session* session = engine_session(*service.module, *fields)) {
      session->accept_prediction(word, app.id, app.name);
    }
    document = fields->document;
  }
  update_document(service, std::move(document), UpdateAction{"", std::nullopt, word + " "},
                  synchronous ? kEditSyncReadWrite : kEditReadWrite);
  show_suggestions(service);
}

}  // namespace kiv::tsf
