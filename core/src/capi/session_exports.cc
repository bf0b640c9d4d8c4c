// The context and session families: the whole typing engine on one user
// folder, the way the text service drives it, plus kiv_phonetic, which
// converts with the rules of a context's engine.
#include <optional>
#include <string>

#include "core/src/base/builtin.h"
#include "core/src/capi/args.h"
#include "core/src/capi/c_string.h"
#include "core/src/capi/handles.h"
#include "core/src/records/settings.h"
#include "core/src/suggest/engine_data.h"

using kiv::core::capi::guarded;
using kiv::core::capi::take_text;
using kiv::core::capi::text_or_null;
using kiv::core::capi::key_code_arg;
using kiv::core::capi::text_arg;

extern "C" {

// A null, empty or non-UTF-8 folder becomes an absent path, which selects the default folder. The
// built-in data must load: builtin_or_fault ends the process otherwise, so the caller needs no
// null check.
KivContext* kiv_context_new(const char* folder) noexcept {
  return guarded("kiv_context_new", [&] {
    kiv::core::ContextOptions options;
    options.folder = kiv::core::capi::path_arg(folder);
    return new KivContext{kiv::core::builtin_or_fault(
        "engine documents",
        kiv::core::Context::create(kiv::core::builtin_engine_data(), std::move(options)))};
  });
}

void kiv_context_free(KivContext* context) noexcept {
  guarded("kiv_context_free", [&] {
    if (context == nullptr) return;
    // Must come before the delete, while the context still exists to take the entry being
    // recorded.
    context->context->finish_recording();
    delete context;
  });
}

char* kiv_context_settings_json(KivContext* context) noexcept {
  // The return type is spelled out because nullptr and char* differ, and a lambda cannot deduce
  // one type from both.
  return guarded("kiv_context_settings_json", [&]() -> char* {
    if (context == nullptr) return nullptr;
    // Reloading first makes the JSON show the settings as they are now, not as an earlier call
    // left them.
    context->context->reload();
    return kiv::core::into_c_string(
        kiv::core::write_settings(context->context->settings(), kiv::core::json::Form::Compact));
  });
}

void kiv_context_tick(KivContext* context, double /*now*/) noexcept {
  guarded("kiv_context_tick", [&] {
    if (context != nullptr) context->context->tick();
  });
}

KivSession* kiv_session_new(KivContext* context) noexcept {
  return guarded("kiv_session_new", [&]() -> KivSession* {
    if (context == nullptr) return nullptr;
    // The second member is the commit slot. It starts empty and is filled by kiv_session_key.
    return new KivSession{kiv::core::Session(context->context), std::nullopt};
  });
}

void kiv_session_free(KivSession* session) noexcept {
  // Deleting null does nothing, so no check is needed.
  guarded("kiv_session_free", [&] { delete session; });
}

bool kiv_session_key(KivSession* session, int32_t key_kind, uint32_t code_point,
                     int32_t modifiers, const char* app_id, const char* app_name) noexcept {
  return guarded("kiv_session_key", [&] {
    if (session == nullptr) return false;
    // The cast keeps the modifier bits as they are: shift with ctrl stays 1 + 2 = 3.
    kiv::core::KeyResult result =
        session->session.key(key_code_arg(key_kind, code_point), static_cast<uint32_t>(modifiers),
                             text_arg(app_id), text_arg(app_name));
    // The slot is overwritten on every key, even by a key that commits nothing. The caller must
    // therefore call kiv_session_take_commit after each key: text left from one key is gone once
    // the next is handled.
    session->commit = std::move(result.commit);
    return result.consumed;
  });
}

bool kiv_session_accepts(KivSession* session, int32_t key_kind, uint32_t code_point,
                         int32_t modifiers) noexcept {
  return guarded("kiv_session_accepts", [&] {
    // Converts the key and modifiers just as kiv_session_key does, so both calls judge the same
    // key. The commit slot is not touched, and a null session is ruled out before it is used.
    return session != nullptr && session->session.accepts(key_code_arg(key_kind, code_point),
                                                          static_cast<uint32_t>(modifiers));
  });
}

char* kiv_session_candidates_json(KivSession* session) noexcept {
  return guarded("kiv_session_candidates_json", [&]() -> char* {
    if (session == nullptr) return nullptr;
    const auto list = session->session.window_candidates();
    // Having no list to show also gives null, so a caller cannot tell it from a null session.
    if (!list) return nullptr;
    return kiv::core::into_c_string(kiv::core::write_candidate_list(*list));
  });
}

char* kiv_session_choose(KivSession* session, uint32_t index, const char* app_id,
                         const char* app_name) noexcept {
  return guarded("kiv_session_choose", [&]() -> char* {
    if (session == nullptr) return nullptr;
    // The chosen text is returned directly and does not pass through the commit slot, so
    // kiv_session_take_commit will not give it again. No text gives null.
    return text_or_null(session->session.choose(index, text_arg(app_id), text_arg(app_name)));
  });
}

char* kiv_session_commit(KivSession* session, const char* app_id, const char* app_name) noexcept {
  return guarded("kiv_session_commit", [&]() -> char* {
    if (session == nullptr) return nullptr;
    // As with a choice, the text goes straight to the caller and the slot keeps what the last key
    // left there.
    return text_or_null(session->session.commit(text_arg(app_id), text_arg(app_name)));
  });
}

char* kiv_session_marked_text(KivSession* session) noexcept {
  return guarded("kiv_session_marked_text", [&]() -> char* {
    if (session == nullptr) return nullptr;
    // With nothing being composed this gives an empty string; null stands for a null session
    // alone.
    return kiv::core::into_c_string(session->session.composer().marked_text());
  });
}

char* kiv_session_take_commit(KivSession* session) noexcept {
  return guarded("kiv_session_take_commit", [&]() -> char* {
    if (session == nullptr) return nullptr;
    // Gives the commit of the latest kiv_session_key call, so it belongs right after that call.
    return take_text(session->commit);
  });
}

char* kiv_phonetic(KivContext* context, const char* roman) noexcept {
  return guarded("kiv_phonetic", [&]() -> char* {
    if (context == nullptr) return nullptr;
    // Works on the context's engine without a session, so no composition or commit slot changes.
    // Null roman text is converted as the empty text.
    return kiv::core::into_c_string(context->context->engine()->phonetic(text_arg(roman)));
  });
}

}  // extern "C"
