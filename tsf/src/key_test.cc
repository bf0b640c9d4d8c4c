#include "tsf/src/key_test.h"

#include "tsf/src/module.h"
#include "tsf/src/service.h"
#include "tsf/src/service_hooks.h"
#include "tsf/src/virtual_keys.h"

namespace kiv::tsf {

namespace {

using core::kKeyDown;
using core::kKeyEnter;
using core::kKeyEsc;
using core::kKeyLeft;
using core::kKeyRight;
using core::kKeySpace;
using core::kKeyTab;
using core::kKeyUp;
using core::kShift;

// Shift, Ctrl, Alt, the locks and the Windows keys cause nothing.
KeyAnswer modifier_and_lock_keys(KeyTest& key) {
  return is_modifier_or_lock_key(key.vk) ? KeyAnswer::kNotEaten : KeyAnswer::kNext;
}

// Esc stops a running dictation (in OnKeyDown).
KeyAnswer esc_while_dictating(KeyTest& key) {
  if (key.vk != vk::kEscape) return KeyAnswer::kNext;
  return key.service.read()->worker ? KeyAnswer::kEaten : KeyAnswer::kNext;
}

KeyAnswer describe_key(KeyTest& key) {
  Module& module = *key.service.module;
  module.spawn_warm_up();
  const KeyboardSnapshot keyboard = module.platform().keyboard->snapshot();
  key.code = key_from_virtual_key(key.vk, keyboard);
  key.modifiers = modifier_state(keyboard);
  return KeyAnswer::kNext;
}

// Without a document only a word being composed takes keys.
KeyAnswer without_document(KeyTest& key) {
  if (key.has_context) return KeyAnswer::kNext;
  return is_composing(*key.service.read()) ? KeyAnswer::kNext : KeyAnswer::kNotEaten;
}

// The first typed character of the process waits, once, up to 3 seconds
// for the language data.
KeyAnswer first_key_wait(KeyTest& key) {
  Module& module = *key.service.module;
  const bool typing = !core::is_special_key(key.code) && (key.modifiers & ~kShift) == 0;
  if (!typing || module.context_built() || !module.take_first_key_wait()) return KeyAnswer::kNext;
  const Platform& platform = module.platform();
  const core::MonotonicClock& clock = *platform.clock;
  const core::MonotonicTime deadline = clock.now() + kFirstKeyWait;
  while (!module.context_built() && clock.now() < deadline) clock.sleep_for(kFirstKeyPoll);
  return KeyAnswer::kNext;
}

// While next-word suggestions show: the keys that move in them, pick one or
// leave them; with the extras panel open also its keys.
KeyAnswer suggestion_and_panel_keys(KeyTest& key) {
  auto fields = key.service.read();
  if (fields->next_words.empty()) return KeyAnswer::kNext;
  const KeyCode code = key.code;
  const bool moves = code == kKeySpace || code == kKeyEnter || code == kKeyUp ||
                     code == kKeyDown || code == kKeyLeft || code == kKeyRight;
  if (fields->panel.tab != kPanelClosed && (moves || code == kKeyEsc || code == kKeyTab)) {
    return KeyAnswer::kEaten;
  }
  if (moves) {
    return key.modifiers == 0 && fields->selected_suggestion ? KeyAnswer::kEaten
                                                              : KeyAnswer::kNext;
  }
  if (code == kKeyEsc) return key.modifiers == 0 ? KeyAnswer::kEaten : KeyAnswer::kNext;
  if (code == kKeyTab) {
    return key.modifiers == 0 || key.modifiers == kShift ? KeyAnswer::kEaten : KeyAnswer::kNext;
  }
  return KeyAnswer::kNext;
}

// The engine decides; a key it does not want ends the next-word
// suggestions, and forgets their context unless it is a space.
KeyAnswer ask_engine(KeyTest& key) {
  {
    auto fields = key.service.write();
    if (is_composing(*fields)) return KeyAnswer::kEaten;
    core::Session* session = engine_session(*key.service.module, *fields);
    if (session == nullptr) return KeyAnswer::kNotEaten;
    if (session->accepts(key.code, key.modifiers)) return KeyAnswer::kEaten;
    if (key.code != kKeySpace) session->composer().clear_context();
  }
  key.service.module->hooks().dismiss_suggestions(key.service);
  return KeyAnswer::kNotEaten;
}

constexpr KeyRule kKeyRules[] = {
    modifier_and_lock_keys,     // 1
    esc_while_dictating,        // 2
    describe_key,               // 3
    without_document,           // 4
    first_key_wait,             // 5
    suggestion_and_panel_keys,  // 6
    ask_engine,                 // 7
};

}  // namespace

bool test_key(const Service& service, uint16_t vk, ComUnknown* context) {
  KeyTest key{service, vk, context != nullptr};
  for (KeyRule rule : kKeyRules) {
    const KeyAnswer answer = rule(key);
    if (answer != KeyAnswer::kNext) return answer == KeyAnswer::kEaten;
  }
  return false;
}

}  // namespace kiv::tsf
