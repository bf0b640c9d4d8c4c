/*
 * Works in two phases: while the state is borrowed for writing it picks one outcome and fills a
 * Show, and after the borrow ends it calls the windows. refresh_ui goes to the dictation card, to
 * hiding, to show_suggestions or to the candidate window; show_suggestions borrows again and ends
 * in hiding or in the same show_windows. Both fill the strip from fields.panel, which is
 * recomputed only when its key changes, so an open tab lasts through repeated refreshes of the
 * same text.
 */
#include "tsf/src/refresh.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "candidate/src/placement.h"
#include "core/src/extras/extras.h"
#include "core/src/extras/recent_extras.h"
#include "core/src/text/bangla_text.h"
#include "tsf/src/dictation_card.h"

namespace kiv::tsf {

namespace {

// What one show copies out of the state before it lets the state go.
struct Show {
  CandidateView view;
  // The panel's content and recent lists while a tab is open with the strip.
  std::optional<PanelView> panel;
  std::string theme;
};

void reset_panel(PanelContent& panel) { panel = PanelContent{}; }

// The lists of the strip for `text` and `words`, remembered for `word`.
void recompute_panel(PanelContent& panel, std::string key_text, std::string_view text,
                     std::span<const std::string> words) {
  // A fresh PanelContent also drops the open tab, so new lists come with a closed panel.
  panel = PanelContent{};
  panel.key_text = std::move(key_text);
  // If the word stayed empty for a last word without matches, show_suggestions would find a
  // difference at each refresh, recompute and close the tab again.
  panel.extras = core::emoji_for_words(text, words);
  // The word the lists were made for is the cache key also when nothing
  // matched it.
  if (panel.extras.word.empty() && !words.empty()) panel.extras.word = words.front();
}

// The strip and, while a tab is open, the recent lists, as the windows get
// them; none when rich suggestions are off.
void copy_strip(ServiceFields& fields, core::Session& session, const core::Settings& settings,
                Show& show) {
  // With neither strip nor panel filled in, show_windows hides a panel left open from before.
  if (!settings.rich_suggestions) return;
  show.view.strip = fields.panel;
  if (fields.panel.tab == kPanelClosed) return;
  // Read when a tab is first shown and then kept in the state, so later shows do not go back to
  // the folder while the lists are set.
  if (!fields.recent) fields.recent = core::load_recent_extras(session.context().folder());
  // The dark flag is provisional; show_windows sets it after the borrow has ended.
  show.panel = PanelView{fields.panel, fields.recent->recent, false};
}

void copy_settings(const core::Settings& settings, const Rect& caret, Show& show) {
  show.view.caret = caret;
  show.view.font_size = settings.font_size;
  show.view.theme = settings.candidate_theme;
  show.view.style = settings.candidate_style;
  show.view.crown = settings.crown_color;
  show.theme = settings.candidate_theme;
}

// The candidate window, then the extras panel or its hiding.
void show_windows(const Service& service, Show show) {
  PopupHost& popups = service.popups();
  popups.show_candidates(show.view, click_callback(service));
  if (!show.panel) {
    popups.hide_extras_panel();
    return;
  }
  const core::RegistryMirror& registry = *service.platform().registry;
  // The system theme is passed as a function, so the registry is read only if theme_is_dark calls
  // it.
  show.panel->dark =
      candidate::theme_is_dark(show.theme, [&registry] { return system_apps_dark(registry); });
  popups.show_extras_panel(*show.panel, click_callback(service));
}

// Closes the tab but keeps the strip's lists and their key, which stay usable as the cache.
void clear_suggestions(ServiceFields& fields) {
  fields.next_words.clear();
  fields.selected_suggestion.reset();
  fields.panel.tab = kPanelClosed;
}

}  // namespace

void refresh_ui(const Service& service) {
  // kHide stands when there is neither a worker nor a session, as before the engine context is
  // built.
  enum class Next { kCard, kHide, kSuggestions, kShow } next = Next::kHide;
  Show show;
  {
    auto fields = service.write();
    // A worker comes before the session: while one is set, the candidates are not even asked for.
    if (fields->worker) {
      next = Next::kCard;
    } else if (core::Session* session = engine_session(*service.module, *fields)) {
      std::optional<core::Suggestions> list = session->window_candidates();
      if (!list || list->candidates.empty()) {
        next = Next::kSuggestions;
      } else {
        next = Next::kShow;
        const core::Settings settings = session->context().settings();
        // The candidate list replaces the next-word list, so no suggestion or selection from
        // before may remain to be picked.
        fields->next_words.clear();
        fields->selected_suggestion.reset();
        if (!settings.rich_suggestions) {
          reset_panel(fields->panel);
        } else if (fields->panel.key_text != list->roman) {
          recompute_panel(fields->panel, list->roman, list->roman, list->candidates);
        }
        copy_settings(settings, fields->caret_rect, show);
        copy_strip(*fields, *session, settings, show);
        // Moved last, since the recomputation above still reads the roman text and the candidates.
        show.view.list = std::move(*list);
      }
    }
  }
  switch (next) {
    case Next::kCard:
      show_dictation_card(service);
      return;
    case Next::kHide:
      service.popups().hide_candidates();
      return;
    case Next::kSuggestions:
      show_suggestions(service);
      return;
    case Next::kShow:
      show_windows(service, std::move(show));
      return;
  }
}

void show_suggestions(const Service& service) {
  Show show;
  bool any = false;
  {
    auto fields = service.write();
    core::Session* session = engine_session(*service.module, *fields);
    if (session != nullptr) {
      const core::Settings settings = session->context().settings();
      std::vector<std::string> predictions;
      // While composing, the predictions stay empty, which clears next_words and ends in hiding
      // below.
      if (!is_composing(*fields)) predictions = session->predictions(kMaxNextWords);
      const std::vector<std::string>& context = session->composer().context_words();
      std::string last_word;
      // The sentence-start marker is no word; it leaves last_word empty, and the strip gets no
      // word to match.
      if (!context.empty() && context.back() != core::kSentenceStart) last_word = context.back();

      fields->next_words = predictions;
      // The new list may be shorter: with three predictions a selection of 2 stays and one of 3 is
      // dropped.
      if (fields->selected_suggestion && *fields->selected_suggestion >= predictions.size()) {
        fields->selected_suggestion.reset();
      }
      PanelContent& panel = fields->panel;
      // A non-empty key_text means the lists were made for composed text, so they are replaced
      // even if the word is the same.
      if (!panel.key_text.empty() || panel.extras.word != last_word) {
        const std::vector<std::string> words =
            last_word.empty() ? std::vector<std::string>{} : std::vector<std::string>{last_word};
        recompute_panel(panel, "", "", words);
      }
      copy_settings(settings, fields->caret_rect, show);
      copy_strip(*fields, *session, settings, show);
      // Must be taken before the predictions are moved into the view.
      any = !predictions.empty();
      show.view.list.roman = std::string(kNextWordTitle);
      show.view.list.selected_index = fields->selected_suggestion.value_or(kNoSelection);
      show.view.list.candidates = std::move(predictions);
    }
  }
  if (!any) {
    service.popups().hide_candidates();
    return;
  }
  show_windows(service, std::move(show));
}

void dismiss_suggestions(const Service& service) {
  {
    auto fields = service.write();
    // With no suggestions in the state, the windows are left alone.
    if (fields->next_words.empty() && !fields->selected_suggestion) return;
    clear_suggestions(*fields);
  }
  service.popups().hide_candidates();
}

bool system_apps_dark(const core::RegistryMirror& registry) {
  auto key =
      registry.open_user_key("Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize");
  if (!key.ok()) return false;
  const std::optional<core::RegistryValue> value = (*key)->value("AppsUseLightTheme");
  // Only a DWORD of exactly four bytes counts; a value of another type or size reads as light.
  if (!value || value->type != static_cast<uint32_t>(core::RegistryType::Dword) ||
      value->data.size() != 4) {
    return false;
  }
  // Four zero bytes are 0 in either byte order, so no conversion is needed.
  return value->data == std::string(4, '\0');
}

}  // namespace kiv::tsf
