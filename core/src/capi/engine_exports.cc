// The engine family: the suggestion engine by itself, for a host that runs
// its own composition.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/src/base/builtin.h"
#include "core/src/base/json.h"
#include "core/src/capi/args.h"
#include "core/src/capi/c_string.h"
#include "core/src/capi/handles.h"
#include "core/src/records/learning.h"
#include "core/src/records/words.h"
#include "core/src/suggest/engine_data.h"

using kiv::core::capi::flag_arg;
using kiv::core::capi::guarded;
using kiv::core::capi::text_arg;

namespace {

using Texts = std::vector<std::string>;

// Null, malformed UTF-8 and JSON that cannot be read as a list of strings all give an empty list,
// so callers need no error path.
Texts texts_or_empty(const char* json) {
  return kiv::core::json::read_text<Texts>(text_arg(json)).value_or({});
}

// A failed read gives an empty list for the whole text, in the same way as texts_or_empty.
std::vector<kiv::core::EnglishWord> english_words_or_empty(const char* json) {
  return kiv::core::read_english_words(text_arg(json)).value_or({});
}

// The returned fields are filled by position, and max_suggestions comes before the typing mode
// there, the reverse of the parameter order. smart is already a bool because one caller fixes it
// instead of reading it from the host.
kiv::core::SuggestOptions options_arg(int32_t typing_mode, uint32_t max_suggestions,
                                      int32_t remember_picks, int32_t english_words, bool smart) {
  return {max_suggestions, kiv::core::capi::typing_mode_arg(typing_mode), flag_arg(remember_picks),
          flag_arg(english_words), smart};
}

}  // namespace

extern "C" {

// Without a usable path the engine is built with no picks file. The result is never null: a failed
// construction throws, and guarded ends the process.
KivEngine* kiv_engine_new(const char* picks_path) noexcept {
  return guarded("kiv_engine_new", [&] {
    return new KivEngine{kiv::core::builtin_engine(kiv::core::capi::path_arg(picks_path))};
  });
}

void kiv_engine_free(KivEngine* engine) noexcept {
  guarded("kiv_engine_free", [&] { delete engine; });
}

// The short form of kiv_engine_suggestions_in_json: smart suggestions are always on and no
// preceding words are given.
char* kiv_engine_suggestions_json(KivEngine* engine, const char* roman, int32_t typing_mode,
                                  uint32_t max_suggestions, int32_t remember_picks,
                                  int32_t english_words) noexcept {
  return guarded("kiv_engine_suggestions_json", [&]() -> char* {
    if (engine == nullptr) return nullptr;
    return kiv::core::into_c_string(kiv::core::write_suggestions(engine->engine->suggestions(
        text_arg(roman),
        options_arg(typing_mode, max_suggestions, remember_picks, english_words, true), {})));
  });
}

// words_before is a JSON array of strings. If it is null or unreadable the context is simply
// empty, and with smart_suggestions nonzero the call then matches kiv_engine_suggestions_json.
char* kiv_engine_suggestions_in_json(KivEngine* engine, const char* roman, int32_t typing_mode,
                                     uint32_t max_suggestions, int32_t remember_picks,
                                     int32_t english_words, int32_t smart_suggestions,
                                     const char* words_before) noexcept {
  return guarded("kiv_engine_suggestions_in_json", [&]() -> char* {
    if (engine == nullptr) return nullptr;
    return kiv::core::into_c_string(kiv::core::write_suggestions(engine->engine->suggestions(
        text_arg(roman),
        options_arg(typing_mode, max_suggestions, remember_picks, english_words,
                    flag_arg(smart_suggestions)),
        texts_or_empty(words_before))));
  });
}

void kiv_engine_commit(KivEngine* engine, const char* roman, const char* committed) noexcept {
  guarded("kiv_engine_commit", [&] {
    // The engine takes the committed text first and the roman second, the reverse of this export.
    // Both are string views, so a swap would compile without complaint.
    if (engine != nullptr) engine->engine->commit(text_arg(committed), text_arg(roman));
  });
}

// A word without a meaning gives an empty string; null is returned only for a missing engine.
char* kiv_engine_bangla_meaning(KivEngine* engine, const char* word,
                                const char* exclude_json) noexcept {
  return guarded("kiv_engine_bangla_meaning", [&]() -> char* {
    if (engine == nullptr) return nullptr;
    const Texts exclude = texts_or_empty(exclude_json);
    return kiv::core::into_c_string(
        engine->engine->bangla_meaning(text_arg(word), exclude, 1).value_or(""));
  });
}

char* kiv_engine_english_rows_json(KivEngine* engine) noexcept {
  return guarded("kiv_engine_english_rows_json", [&]() -> char* {
    if (engine == nullptr) return nullptr;
    return kiv::core::into_c_string(kiv::core::write_english_rows(engine->engine->english_rows()));
  });
}

// Has three outcomes: a null pointer without an engine, the JSON text "null" when nothing is
// shipped for the word, and otherwise the shipped value as JSON. A host must not treat the first
// two alike.
char* kiv_engine_english_shipped_json(KivEngine* engine, const char* en) noexcept {
  return guarded("kiv_engine_english_shipped_json", [&]() -> char* {
    if (engine == nullptr) return nullptr;
    const auto shipped = engine->engine->english_shipped(text_arg(en));
    if (!shipped) return kiv::core::borrowed_to_c_string("null");
    return kiv::core::into_c_string(kiv::core::json::write_text(*shipped));
  });
}

// Works on the list the host passes in and returns the new list; the engine's own edits stay as
// they are. To put the result into effect, hand it to kiv_engine_set_english_edits_json.
char* kiv_engine_english_upsert_json(KivEngine* engine, const char* edits_json,
                                     const char* word_json) noexcept {
  return guarded("kiv_engine_english_upsert_json", [&]() -> char* {
    if (engine == nullptr) return nullptr;
    std::vector<kiv::core::EnglishWord> edits = english_words_or_empty(edits_json);
    // If the word cannot be read, the edits are written back without it, so the caller still gets
    // a valid list. Unreadable edits start from an empty one.
    if (auto word = kiv::core::read_english_word(text_arg(word_json))) {
      kiv::core::EnglishWords::upsert(edits, engine->engine->english_shipped(word->en), *word);
    }
    return kiv::core::into_c_string(kiv::core::write_english_words(edits, kiv::core::json::Form::Compact));
  });
}

// Unreadable JSON is not ignored: it reaches the engine as an empty list, exactly as "[]" would.
void kiv_engine_set_english_edits_json(KivEngine* engine, const char* edits_json) noexcept {
  guarded("kiv_engine_set_english_edits_json", [&] {
    if (engine != nullptr) engine->engine->set_english_edits(english_words_or_empty(edits_json));
  });
}

// Expects a JSON object that maps strings to strings. Anything else is passed on as an empty map
// instead of being skipped.
void kiv_engine_set_user_words_json(KivEngine* engine, const char* words_json) noexcept {
  guarded("kiv_engine_set_user_words_json", [&] {
    if (engine == nullptr) return;
    using Words = std::unordered_map<std::string, std::string>;
    engine->engine->set_user_words(
        kiv::core::json::read_text<Words>(text_arg(words_json)).value_or({}));
  });
}

// Null, empty or malformed paths select the built-in model and are no error. A path that is given
// but fails to load returns false.
bool kiv_engine_set_model_file(KivEngine* engine, const char* path) noexcept {
  return guarded("kiv_engine_set_model_file", [&] {
    if (engine == nullptr) return false;
    const auto file = kiv::core::capi::path_arg(path);
    kiv::core::Result<kiv::core::Model> model =
        file ? kiv::core::Model::load_file(*file)
             : kiv::core::builtin_or_fault("language model", kiv::core::Model::builtin());
    // Leaving before set_model keeps the engine's current model in place when a file cannot be
    // loaded.
    if (!model) return false;
    engine->engine->set_model(std::move(*model));
    return true;
  });
}

void kiv_engine_seed_json(KivEngine* engine, const char* texts_json) noexcept {
  guarded("kiv_engine_seed_json", [&] {
    if (engine != nullptr) engine->engine->seed_learning(texts_or_empty(texts_json));
  });
}

// A missing engine answers true, unlike the other boolean export here, so a host that seeds
// whenever the answer is false does not try to seed nothing.
bool kiv_engine_is_seeded(KivEngine* engine) noexcept {
  return guarded("kiv_engine_is_seeded",
                 [&] { return engine == nullptr || engine->engine->personal().is_seeded(); });
}

// Gives two numbers, the new words first and then the words in the snapshot; the words themselves
// are not included.
char* kiv_engine_learned_json(KivEngine* engine) noexcept {
  return guarded("kiv_engine_learned_json", [&]() -> char* {
    if (engine == nullptr) return nullptr;
    const kiv::core::Personal& personal = engine->engine->personal();
    return kiv::core::into_c_string(kiv::core::write_learned_counts(
        {personal.new_words().size(), personal.snapshot().words.size()}));
  });
}

void kiv_engine_flush_learning(KivEngine* engine) noexcept {
  guarded("kiv_engine_flush_learning", [&] {
    if (engine != nullptr) engine->engine->personal().flush();
  });
}

void kiv_engine_clear_learning(KivEngine* engine) noexcept {
  guarded("kiv_engine_clear_learning", [&] {
    if (engine != nullptr) engine->engine->personal().clear();
  });
}

// Null means either no engine or no report to make. Keep the returned text, as
// kiv_engine_learning_sent takes a report in JSON form.
char* kiv_engine_learning_report_json(KivEngine* engine, const char* install_id,
                                      const char* platform, const char* version) noexcept {
  return guarded("kiv_engine_learning_report_json", [&]() -> char* {
    if (engine == nullptr) return nullptr;
    const auto report = engine->engine->learning_report(text_arg(install_id), text_arg(platform),
                                                        text_arg(version));
    return report ? kiv::core::into_c_string(kiv::core::write_report(*report)) : nullptr;
  });
}

void kiv_engine_learning_sent(KivEngine* engine, const char* report_json) noexcept {
  guarded("kiv_engine_learning_sent", [&] {
    if (engine == nullptr) return;
    // A report that cannot be read is dropped, and the engine is not told that anything was sent.
    if (auto report = kiv::core::read_report(text_arg(report_json))) {
      engine->engine->learning_sent(*report);
    }
  });
}

// A missing engine counts as 0, which a host cannot tell apart from an empty memory.
int64_t kiv_engine_memory_count(KivEngine* engine) noexcept {
  return guarded("kiv_engine_memory_count", [&]() -> int64_t {
    return engine == nullptr ? 0 : static_cast<int64_t>(engine->engine->memory().count());
  });
}

// Clears the engine's memory only; kiv_engine_clear_learning acts on the personal store, so
// clearing both takes both calls.
void kiv_engine_memory_clear(KivEngine* engine) noexcept {
  guarded("kiv_engine_memory_clear", [&] {
    if (engine != nullptr) engine->engine->memory().clear();
  });
}

}  // extern "C"
