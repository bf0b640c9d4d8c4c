// The spell family: the process-wide spell checker, built from the first
// non-null engine handle handed in and kept with that engine until the
// process ends.
#include <memory>
#include <optional>
#include <string>

#include "core/src/base/file_io.h"
#include "core/src/base/json.h"
#include "core/src/capi/args.h"
#include "core/src/capi/c_string.h"
#include "core/src/capi/handles.h"
#include "core/src/records/spell_options.h"
#include "core/src/spell/spell_checker.h"
#include "core/src/spell/spell_json.h"
#include "core/src/suggest/engine_spell_services.h"

using kiv::core::capi::guarded;
using kiv::core::capi::text_arg;

namespace {

// The checker once it exists; else built from the engine, or none without
// one.
kiv::core::SpellChecker* checker(KivEngine* engine) {
  if (kiv::core::SpellChecker* built = kiv::core::spell_checker(nullptr)) return built;
  if (engine == nullptr) return nullptr;
  return kiv::core::spell_checker(std::make_shared<kiv::core::EngineSpellServices>(engine->engine));
}

}  // namespace

extern "C" {

char* kiv_spell_check_json(KivEngine* engine, const char* text,
                           const char* options_json) noexcept {
  return guarded("kiv_spell_check_json", [&]() -> char* {
    kiv::core::SpellChecker* spell = checker(engine);
    if (spell == nullptr) return nullptr;
    const kiv::core::SpellOptions options =
        kiv::core::read_spell_options_or_default(text_arg(options_json));
    return kiv::core::into_c_string(
        kiv::core::spell_issues_json(spell->check(text_arg(text), options)));
  });
}

char* kiv_spell_suggest_json(KivEngine* engine, const char* word) noexcept {
  return guarded("kiv_spell_suggest_json", [&]() -> char* {
    kiv::core::SpellChecker* spell = checker(engine);
    if (spell == nullptr) return nullptr;
    return kiv::core::into_c_string(kiv::core::spell_suggestions_json(spell->suggest(text_arg(word))));
  });
}

void kiv_spell_add_word(KivEngine* engine, const char* word) noexcept {
  guarded("kiv_spell_add_word", [&] {
    if (kiv::core::SpellChecker* spell = checker(engine)) (void)spell->add_word(text_arg(word));
  });
}

void kiv_spell_remove_word(KivEngine* engine, const char* word) noexcept {
  guarded("kiv_spell_remove_word", [&] {
    if (kiv::core::SpellChecker* spell = checker(engine)) (void)spell->remove_word(text_arg(word));
  });
}

void kiv_spell_load_words(KivEngine* engine, const char* path) noexcept {
  guarded("kiv_spell_load_words", [&] {
    // Read as a text, not as a path: the empty path loads an empty set.
    if (kiv::core::SpellChecker* spell = checker(engine)) {
      spell->load_words(kiv::core::path_from_utf8(text_arg(path)));
    }
  });
}

char* kiv_spell_words_json(KivEngine* engine) noexcept {
  return guarded("kiv_spell_words_json", [&]() -> char* {
    kiv::core::SpellChecker* spell = checker(engine);
    return spell == nullptr ? nullptr : kiv::core::strings_json(spell->user_words());
  });
}

}  // extern "C"
