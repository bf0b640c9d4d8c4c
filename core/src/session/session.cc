#include "core/src/session/session.h"

#include "core/src/base/utf.h"

namespace kiv::core {

Session::Session(std::shared_ptr<Context> context)
    : context_(std::move(context)), composer_(context_->engine()) {
  apply_settings();
}

void Session::apply_settings() {
  const Settings settings = context_->settings();
  composer_.options = suggest_options(settings);
  composer_.switches = KeySwitches{settings.bangla_digits, settings.dari_full_stop,
                                   settings.enter_adds_newline};
  composer_.fixed = fixed_options(settings);
  composer_.set_layout(settings.keyboard_layout);
}

KeyResult Session::key(KeyCode code, Modifiers modifiers, std::string_view app_id,
                       std::string_view app_name) {
  if (!composer_.composing()) {
    context_->reload();
    apply_settings();
    const Settings settings = context_->settings();
    const bool excluded = is_excluded_app(settings, app_id);
    composer_.learn = settings.learn_from_typing && !excluded;
    composer_.remember = !excluded;
  }
  KeyResult result = composer_.handle(code, modifiers);
  if (result.commit) record_commit(*result.commit, app_id, app_name);
  if (!result.consumed) record_passed_key(code, modifiers, app_id, app_name);
  return result;
}

void Session::record_passed_key(KeyCode code, Modifiers modifiers, std::string_view app_id,
                                std::string_view app_name) {
  const bool ctrl_or_alt = (modifiers & (kCtrl | kAltOrWin)) != 0;
  const bool alt_gr = (modifiers & kAltGr) != 0;
  const KeyCode key = special_key(code);
  const bool typing_key = !is_special_key(code) || key == kKeySpace || key == kKeyBackspace;
  if (!typing_key || ctrl_or_alt) {
    context_->finish_recording();
    return;
  }
  if (alt_gr) return;
  if (key == kKeyBackspace) {
    context_->delete_typed_backward(app_id);
  } else if (key == kKeySpace) {
    context_->record_typed(" ", app_id, app_name);
  } else {
    std::string text;
    append_utf8(text, code);
    context_->record_typed(text, app_id, app_name);
  }
}

bool Session::accepts(KeyCode code, Modifiers modifiers) const {
  if (composer_.composing()) return true;
  return !is_special_key(code) && composer_.accepts(code, modifiers);
}

std::optional<Suggestions> Session::candidates() {
  if (!composer_.phonetic() || !composer_.composing() ||
      composer_.options.typing_mode == TypingMode::PhoneticOnly) {
    return std::nullopt;
  }
  return composer_.suggestions();
}

std::optional<Suggestions> Session::window_candidates() {
  std::optional<Suggestions> list = candidates();
  if (list && list->candidates.size() == 1 &&
      list->candidates.front() == composer_.marked_text()) {
    return std::nullopt;
  }
  return list;
}

std::vector<std::string> Session::predictions(size_t n) {
  if (!context_->settings().next_word) return {};
  return composer_.predictions(n);
}

std::optional<std::string> Session::choose(size_t index, std::string_view app_id,
                                           std::string_view app_name) {
  std::optional<std::string> committed = composer_.choose(index);
  if (committed) record_commit(*committed, app_id, app_name);
  return committed;
}

std::optional<std::string> Session::commit(std::string_view app_id, std::string_view app_name) {
  std::optional<std::string> committed = composer_.commit_selected();
  composer_.clear_context();
  // What was learned is already on its way to the disk: the folder's writer
  // saves after every word, without this thread waiting.
  if (committed) record_commit(*committed, app_id, app_name);
  context_->finish_recording();
  return committed;
}

void Session::accept_prediction(std::string_view word, std::string_view app_id,
                                std::string_view app_name) {
  composer_.accept_prediction(word);
  std::string typed(word);
  typed.push_back(' ');
  context_->record_typed(typed, app_id, app_name);
}

void Session::record_commit(std::string_view text, std::string_view app_id,
                            std::string_view app_name) {
  context_->stats().record_commit(text, composer_.last_commit(), local_date(context_->now()));
  context_->record_typed(text, app_id, app_name);
}

}  // namespace kiv::core
