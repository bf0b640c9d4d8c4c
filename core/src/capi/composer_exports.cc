// The composer family: one composition state machine on an engine handle,
// without settings files, statistics or history.
#include <optional>
#include <string>

#include "core/src/capi/args.h"
#include "core/src/capi/c_string.h"
#include "core/src/capi/handles.h"
#include "core/src/records/commit_record.h"
#include "core/src/records/suggestions.h"

using kiv::core::capi::flag_arg;
using kiv::core::capi::guarded;
using kiv::core::capi::take_text;
using kiv::core::capi::text_or_null;
using kiv::core::capi::is_scalar_value;
using kiv::core::capi::text_arg;

extern "C" {

// A null engine gives a null composer, and the composer exports below all accept null, so a host
// can carry on with the result. The commit slot beside the composer starts empty.
KivComposer* kiv_composer_new(KivEngine* engine) noexcept {
  return guarded("kiv_composer_new", [&]() -> KivComposer* {
    if (engine == nullptr) return nullptr;
    return new KivComposer{kiv::core::Composer(engine->engine), std::nullopt};
  });
}

void kiv_composer_free(KivComposer* composer) noexcept {
  guarded("kiv_composer_free", [&] { delete composer; });
}

// Options are set one by one rather than replaced as a whole, because smart_suggestions lives in
// the same struct and belongs to kiv_composer_set_smart. Calling the two in either order therefore
// keeps both settings.
void kiv_composer_configure(KivComposer* composer, int32_t bangla_digits, int32_t dari_full_stop,
                            int32_t enter_adds_newline, int32_t typing_mode,
                            uint32_t max_suggestions, int32_t remember_picks,
                            int32_t english_words) noexcept {
  guarded("kiv_composer_configure", [&] {
    if (composer == nullptr) return;
    kiv::core::Composer& c = composer->composer;
    c.switches = {flag_arg(bangla_digits), flag_arg(dari_full_stop), flag_arg(enter_adds_newline)};
    c.options.typing_mode = kiv::core::capi::typing_mode_arg(typing_mode);
    c.options.max_suggestions = max_suggestions;
    c.options.remember_picks = flag_arg(remember_picks);
    c.options.english_words = flag_arg(english_words);
  });
}

// A null or malformed layout_id reaches set_layout as the empty text, just as an empty id does.
// The five switches are stored first, so they are already in place when the layout is set.
void kiv_composer_set_layout(KivComposer* composer, const char* layout_id, int32_t vowel_forming,
                             int32_t old_reph, int32_t chandra_fix, int32_t old_kar_order,
                             int32_t traditional_kar) noexcept {
  guarded("kiv_composer_set_layout", [&] {
    if (composer == nullptr) return;
    composer->composer.fixed = {flag_arg(vowel_forming), flag_arg(old_reph), flag_arg(chandra_fix),
                                flag_arg(old_kar_order), flag_arg(traditional_kar)};
    composer->composer.set_layout(text_arg(layout_id));
  });
}

// The two flags live in different places, one among the suggestion options and one on the composer
// itself. Neither is touched by kiv_composer_configure.
void kiv_composer_set_smart(KivComposer* composer, int32_t smart_suggestions,
                            int32_t learn) noexcept {
  guarded("kiv_composer_set_smart", [&] {
    if (composer == nullptr) return;
    composer->composer.options.smart_suggestions = flag_arg(smart_suggestions);
    composer->composer.learn = flag_arg(learn);
  });
}

// Returns whether the key was consumed; committed text waits in the handle's slot for
// kiv_composer_take_commit. An invalid code point is not refused here: key_code_arg maps it to the
// fallback key, which the composer still handles.
bool kiv_composer_handle(KivComposer* composer, int32_t key_kind, uint32_t code_point,
                         int32_t modifiers) noexcept {
  return guarded("kiv_composer_handle", [&] {
    if (composer == nullptr) return false;
    kiv::core::KeyResult result = composer->composer.handle(
        kiv::core::capi::key_code_arg(key_kind, code_point), static_cast<uint32_t>(modifiers));
    // The slot is overwritten on each key, also with nothing. If Space commits a word and the host
    // sends another letter before taking it, that word is gone, so take the commit after every
    // handled key.
    composer->commit = std::move(result.commit);
    return result.consumed;
  });
}

// While a word is open, any scalar value is accepted without asking the composer. A surrogate or
// too large value answers false even then, although kiv_composer_handle would still process it as
// the fallback key.
bool kiv_composer_accepts(KivComposer* composer, uint32_t code_point, int32_t modifiers) noexcept {
  return guarded("kiv_composer_accepts", [&] {
    if (composer == nullptr || !is_scalar_value(code_point)) return false;
    return composer->composer.composing() ||
           composer->composer.accepts(code_point, static_cast<uint32_t>(modifiers));
  });
}

bool kiv_composer_is_composing(KivComposer* composer) noexcept {
  return guarded("kiv_composer_is_composing",
                 [&] { return composer != nullptr && composer->composer.composing(); });
}

// Unlike kiv_composer_accepts, this ignores modifiers and whether a word is open. It asks about
// the character alone.
bool kiv_composer_is_composable(KivComposer* composer, uint32_t code_point) noexcept {
  return guarded("kiv_composer_is_composable", [&] {
    return composer != nullptr && is_scalar_value(code_point) &&
           composer->composer.is_roman_char(code_point);
  });
}

// Null means there is no composer; an idle composer gives an empty string, which the caller must
// still release.
char* kiv_composer_buffer(KivComposer* composer) noexcept {
  return guarded("kiv_composer_buffer", [&]() -> char* {
    return composer == nullptr ? nullptr : kiv::core::into_c_string(composer->composer.roman());
  });
}

char* kiv_composer_marked_text(KivComposer* composer) noexcept {
  return guarded("kiv_composer_marked_text", [&]() -> char* {
    return composer == nullptr ? nullptr
                               : kiv::core::into_c_string(composer->composer.marked_text());
  });
}

// Reads the cache and computes nothing, so the answer is null until a list has been cached, for
// example by kiv_composer_provide_json.
char* kiv_composer_suggestions_json(KivComposer* composer) noexcept {
  return guarded("kiv_composer_suggestions_json", [&]() -> char* {
    if (composer == nullptr) return nullptr;
    const auto cached = composer->composer.cached_suggestions();
    return cached ? kiv::core::into_c_string(kiv::core::write_suggestions(*cached)) : nullptr;
  });
}

// Text that cannot be read as a suggestion list is dropped without a signal to the host. A
// readable list goes to provide, which decides whether it fits the current word.
void kiv_composer_provide_json(KivComposer* composer, const char* suggestions_json) noexcept {
  guarded("kiv_composer_provide_json", [&] {
    if (composer == nullptr) return;
    if (auto provided = kiv::core::read_suggestions(text_arg(suggestions_json))) {
      composer->composer.provide(std::move(*provided));
    }
  });
}

// The chosen text goes straight to the caller and not into the commit slot, so
// kiv_composer_take_commit will not return it. Whatever the slot held before stays there.
char* kiv_composer_choose(KivComposer* composer, uint32_t index) noexcept {
  return guarded("kiv_composer_choose", [&]() -> char* {
    return composer == nullptr ? nullptr : text_or_null(composer->composer.choose(index));
  });
}

char* kiv_composer_commit_selected(KivComposer* composer) noexcept {
  return guarded("kiv_composer_commit_selected", [&]() -> char* {
    return composer == nullptr ? nullptr : text_or_null(composer->composer.commit_selected());
  });
}

// Taking empties the slot, so a second call without a new commit returns null.
char* kiv_composer_take_commit(KivComposer* composer) noexcept {
  return guarded("kiv_composer_take_commit", [&]() -> char* {
    if (composer == nullptr) return nullptr;
    return take_text(composer->commit);
  });
}

// Reading the record does not use it up, unlike the commit slot.
char* kiv_composer_last_commit_json(KivComposer* composer) noexcept {
  return guarded("kiv_composer_last_commit_json", [&]() -> char* {
    if (composer == nullptr) return nullptr;
    const auto& last = composer->composer.last_commit();
    return last ? kiv::core::into_c_string(kiv::core::write_commit_record(*last)) : nullptr;
  });
}

// No predictions gives "[]"; null is kept for a missing composer.
char* kiv_composer_predictions_json(KivComposer* composer, uint32_t max) noexcept {
  return guarded("kiv_composer_predictions_json", [&]() -> char* {
    if (composer == nullptr) return nullptr;
    return kiv::core::strings_json(composer->composer.predictions(max));
  });
}

void kiv_composer_accept_prediction(KivComposer* composer, const char* word) noexcept {
  guarded("kiv_composer_accept_prediction", [&] {
    if (composer != nullptr) composer->composer.accept_prediction(text_arg(word));
  });
}

char* kiv_composer_context_json(KivComposer* composer) noexcept {
  return guarded("kiv_composer_context_json", [&]() -> char* {
    return composer == nullptr ? nullptr
                               : kiv::core::strings_json(composer->composer.context_words());
  });
}

// Null stays distinct from the empty text here, unlike in the other text arguments of the composer
// exports. Malformed UTF-8 counts as empty text, not as null.
void kiv_composer_set_text_before(KivComposer* composer, const char* text) noexcept {
  guarded("kiv_composer_set_text_before", [&] {
    if (composer != nullptr) {
      composer->composer.set_text_before(kiv::core::capi::optional_text_arg(text));
    }
  });
}

void kiv_composer_reset_context(KivComposer* composer) noexcept {
  guarded("kiv_composer_reset_context", [&] {
    if (composer != nullptr) composer->composer.clear_context();
  });
}

}  // extern "C"
