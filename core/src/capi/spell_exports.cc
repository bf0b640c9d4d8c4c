// The spell family: the process-wide spell checker, built from the first
// engine handle handed in.
//
// The spell checker is not part of the engine yet: until it is, every call
// gives the answer of a checker that does not exist (null strings, no
// change).
#include "core/src/capi/args.h"
#include "core/src/capi/kiv.h"

using kiv::core::capi::guarded;

extern "C" {

char* kiv_spell_check_json(KivEngine* /*engine*/, const char* /*text*/,
                           const char* /*options_json*/) noexcept {
  return guarded("kiv_spell_check_json", []() -> char* { return nullptr; });
}

char* kiv_spell_suggest_json(KivEngine* /*engine*/, const char* /*word*/) noexcept {
  return guarded("kiv_spell_suggest_json", []() -> char* { return nullptr; });
}

void kiv_spell_add_word(KivEngine* /*engine*/, const char* /*word*/) noexcept {}

void kiv_spell_remove_word(KivEngine* /*engine*/, const char* /*word*/) noexcept {}

void kiv_spell_load_words(KivEngine* /*engine*/, const char* /*path*/) noexcept {}

char* kiv_spell_words_json(KivEngine* /*engine*/) noexcept {
  return guarded("kiv_spell_words_json", []() -> char* { return nullptr; });
}

}  // extern "C"
