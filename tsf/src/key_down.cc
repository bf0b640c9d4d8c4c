#include "tsf/src/key_down.h"

#include <optional>
#include <string>
#include <utility>

#include "core/src/base/utf.h"
#include "tsf/src/clicks.h"
#include "tsf/src/dictation_service.h"
#include "tsf/src/edit_session.h"
#include "tsf/src/key_test.h"
#include "tsf/src/panel_keys.h"
#include "tsf/src/refresh.h"
#include "tsf/src/service.h"
#include "tsf/src/virtual_keys.h"

namespace kiv::tsf {

namespace {

using core::kAltOrWin;
using core::kCtrl;
using core::kKeyDown;
using core::kKeyEnter;
using core::kKeyEsc;
using core::kKeyLeft;
using core::kKeyRight;
using core::kKeySpace;
using core::kKeyTab;
using core::kKeyUp;
using core::kShift;

enum class Step { kNext, kEaten, kNotEaten, kFailed };

// What the steps know of the key and what they found out.
struct KeyDown {
  KeyDown(const Service& s, ComUnknown* c, uint16_t v) : service(s), context(c), vk(v) {}

  const Service& service;
  ComUnknown* context = nullptr;
  uint16_t vk = 0;
  ComRef<DocumentContext> document;
  KeyCode code = core::kKeyOther;
  Modifiers modifiers = 0;
  bool list_style = false;
  AppIdentity app;
  core::KeyResult result;
  std::string marked;
  std::optional<std::string> tail;
  HResult failure = kSOk;
};

bool ctrl_or_alt(Modifiers modifiers) { return (modifiers & (kCtrl | kAltOrWin)) != 0; }

// Puts the key's document in the state; the one it replaces goes after the
// borrow.
void keep_document(KeyDown& key) {
  ComRef<DocumentContext> previous;
  auto fields = key.service.write();
  previous = std::exchange(fields->document, key.document);
}

// 1. Esc while a dictation runs stops it, and does nothing else to the
// text. The card goes with the worker: what shows is what would show
// without a dictation, the candidates of a word being composed or nothing,
// so that no card still says the microphone listens.
Step esc_while_dictating(KeyDown& key) {
  if (key.vk != vk::kEscape || !key.service.read()->worker) return Step::kNext;
  stop_dictation(key.service);
  if (is_composing(*key.service.read())) {
    refresh_ui(key.service);
  } else {
    key.service.popups().hide_candidates();
  }
  return Step::kEaten;
}

// 2. Every key cancels a pending dictation insertion.
Step disarm_target(KeyDown& key) {
  auto fields = key.service.write();
  fields->target_armed = false;
  ++fields->generation;
  return Step::kNext;
}

// 3. The key test runs again: the state may have changed since.
Step test_again(KeyDown& key) {
  return test_key(key.service, key.vk, key.context) ? Step::kNext : Step::kNotEaten;
}

// 4. and 5. The key in the engine's terms, and its document kept.
Step describe_key(KeyDown& key) {
  if (key.context == nullptr) {
    key.failure = kEPointer;
    return Step::kFailed;
  }
  Platform& platform = key.service.platform();
  key.document = platform.framework->document(key.context);
  if (!key.document) {
    key.failure = kENoInterface;
    return Step::kFailed;
  }
  const KeyboardSnapshot keyboard = platform.keyboard->snapshot();
  key.code = key_from_virtual_key(key.vk, keyboard);
  key.modifiers = modifier_state(keyboard);
  keep_document(key);
  return Step::kNext;
}

// 6. The candidate style, from the settings in force.
Step read_list_style(KeyDown& key) {
  auto fields = key.service.write();
  if (core::Session* session = engine_session(*key.service.module, *fields)) {
    key.list_style = is_list_style(session->context().settings().candidate_style);
  }
  return Step::kNext;
}

// 7. The open extras panel first, while nothing is composed.
Step panel_first_chance(KeyDown& key) {
  bool offer = false;
  {
    auto fields = key.service.read();
    offer = !is_composing(*fields) && fields->panel.tab != kPanelClosed;
  }
  if (!offer) return Step::kNext;
  return handle_panel_key(key.service, key.code, key.modifiers, key.list_style) ? Step::kEaten
                                                                                 : Step::kNext;
}

// 8. The next-word suggestions' own keys; any other key ends them.
Step next_word_keys(KeyDown& key) {
  enum class Then { kPick, kShow, kEnd, kEndAndGoOn } then = Then::kEndAndGoOn;
  size_t pick = 0;
  {
    auto fields = key.service.write();
    if (is_composing(*fields) || fields->next_words.empty()) return Step::kNext;
    const size_t n = fields->next_words.size();
    const std::optional<size_t> selected = fields->selected_suggestion;
    const KeyCode code = key.code;
    const bool plain = key.modifiers == 0;
    if ((code == kKeySpace || code == kKeyEnter) && plain && selected) {
      then = Then::kPick;
      pick = *selected;
    } else if (code == kKeyTab && (plain || key.modifiers == kShift)) {
      const bool back = key.modifiers == kShift;
      if (!selected) {
        fields->selected_suggestion = back ? n - 1 : 0;
      } else {
        fields->selected_suggestion = back ? (*selected + n - 1) % n : (*selected + 1) % n;
      }
      then = Then::kShow;
    } else if ((code == kKeyUp || code == kKeyLeft) && plain && selected) {
      fields->selected_suggestion = (*selected + n - 1) % n;
      then = Then::kShow;
    } else if ((code == kKeyDown || code == kKeyRight) && plain && selected) {
      fields->selected_suggestion = (*selected + 1) % n;
      then = Then::kShow;
    } else {
      fields->next_words.clear();
      fields->selected_suggestion.reset();
      fields->panel.tab = kPanelClosed;
      then = code == kKeyEsc && plain ? Then::kEnd : Then::kEndAndGoOn;
    }
  }
  switch (then) {
    case Then::kPick:
      pick_suggestion(key.service, pick, true);
      return Step::kEaten;
    case Then::kShow:
      show_suggestions(key.service);
      return Step::kEaten;
    case Then::kEnd:
      key.service.popups().hide_candidates();
      return Step::kEaten;
    case Then::kEndAndGoOn:
      key.service.popups().hide_candidates();
      return Step::kNext;
  }
  return Step::kNext;
}

// 9. The extras panel and strip again, also while composing.
Step panel_second_chance(KeyDown& key) {
  return handle_panel_key(key.service, key.code, key.modifiers, key.list_style) ? Step::kEaten
                                                                                 : Step::kNext;
}

// 10. The list styles move through the shown list with Left and Right.
Step arrow_turn(KeyDown& key) {
  if (key.modifiers != 0 || !key.list_style) return Step::kNext;
  if (key.code != kKeyLeft && key.code != kKeyRight) return Step::kNext;
  if (!key.service.popups().candidate_window_shown()) return Step::kNext;
  key.code = key.code == kKeyLeft ? kKeyUp : kKeyDown;
  return Step::kNext;
}

// 11. A new word learns the text before the caret, unless a chord is held.
Step read_text_before(KeyDown& key) {
  {
    auto fields = key.service.read();
    if (is_composing(*fields) || ctrl_or_alt(key.modifiers)) return Step::kNext;
  }
  key.service.write()->text_before.reset();
  const HResult hr = request_edit_session(*key.service.module, key.service.state, *key.document,
                                          ReadBeforeAction{}, kEditSyncRead);
  auto fields = key.service.write();
  std::optional<std::string> text = std::move(fields->text_before);
  fields->text_before.reset();
  if (failed(hr)) text.reset();
  if (core::Session* session = engine_session(*key.service.module, *fields)) {
    session->composer().set_text_before(text);
  }
  return Step::kNext;
}

// 12. and 13. The engine takes the key; without it the key goes on to the
// application.
Step engine_key(KeyDown& key) {
  key.app = current_app(*key.service.platform().process);
  keep_document(key);
  auto fields = key.service.write();
  core::Session* session = engine_session(*key.service.module, *fields);
  if (session == nullptr) return Step::kNotEaten;
  key.result = session->key(key.code, key.modifiers, key.app.id, key.app.name);
  key.marked = session->composer().marked_text();
  return Step::kNext;
}

// 14. and 15. One synchronous session writes the commit, the key's own text
// (a key the engine let through, without a chord) and the marked text.
Step write_document(KeyDown& key) {
  if (!key.result.consumed && !ctrl_or_alt(key.modifiers)) {
    if (key.code == kKeySpace) {
      key.tail = " ";
    } else if (!core::is_special_key(key.code)) {
      key.tail.emplace();
      core::append_utf8(*key.tail, key.code);
    }
  }
  const HResult hr = request_edit_session(
      *key.service.module, key.service.state, *key.document,
      UpdateAction{key.marked, key.result.commit, key.tail}, kEditSyncReadWrite);
  if (failed(hr)) {
    key.failure = hr;
    return Step::kFailed;
  }
  return Step::kNext;
}

// 16. A key the engine did not use and that wrote no text reaches the
// application as itself; the modifiers still held make it the whole chord.
Step resend_key(KeyDown& key) {
  if (!key.tail && !key.result.consumed) (void)send_key(*key.service.platform().input, key.vk);
  return Step::kNext;
}

// 17. and 18.
Step refresh_windows(KeyDown& key) {
  refresh_ui(key.service);
  return Step::kEaten;
}

using KeyStep = Step (*)(KeyDown& key);

constexpr KeyStep kKeyDownSteps[] = {
    esc_while_dictating,  // 1
    disarm_target,        // 2
    test_again,           // 3
    describe_key,         // 4, 5
    read_list_style,      // 6
    panel_first_chance,   // 7
    next_word_keys,       // 8
    panel_second_chance,  // 9
    arrow_turn,           // 10
    read_text_before,     // 11
    engine_key,           // 12, 13
    write_document,       // 14, 15
    resend_key,           // 16
    refresh_windows,      // 17, 18
};

}  // namespace

HResult key_down(const Service& service, ComUnknown* context, uint16_t vk, Bool* eaten) {
  KeyDown key(service, context, vk);
  for (KeyStep step : kKeyDownSteps) {
    switch (step(key)) {
      case Step::kNext:
        continue;
      case Step::kEaten:
        *eaten = 1;
        return kSOk;
      case Step::kNotEaten:
        *eaten = 0;
        return kSOk;
      case Step::kFailed:
        return key.failure;
    }
  }
  *eaten = 0;
  return kSOk;
}

void commit_and_hide(const Service& service) {
  {
    auto fields = service.write();
    fields->target_armed = false;
    ++fields->generation;
  }
  const AppIdentity app = current_app(*service.platform().process);
  ComRef<DocumentContext> document;
  std::optional<std::string> committed;
  {
    auto fields = service.write();
    document = fields->document;
    if (fields->session) committed = fields->session->commit(app.id, app.name);
  }
  if (document && committed) {
    (void)request_edit_session(*service.module, service.state, *document,
                               UpdateAction{"", committed, {}}, kEditReadWrite);
  }
  {
    auto fields = service.write();
    if (!fields->next_words.empty()) {
      fields->next_words.clear();
      fields->selected_suggestion.reset();
      fields->panel.tab = kPanelClosed;
    } else if (fields->selected_suggestion) {
      fields->selected_suggestion.reset();
      fields->panel.tab = kPanelClosed;
    }
  }
  service.popups().hide_candidates();
}

bool is_list_style(std::string_view style) {
  return style == "cards" || style == "spotlight" || style == "whisper" || style == "perched";
}

}  // namespace kiv::tsf
