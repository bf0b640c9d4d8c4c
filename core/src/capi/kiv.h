/* The C interface of the Kiv typing engine, exported by the text-service
 * library (libkiv_tsf.so on Linux).
 *
 * Strings cross as NUL-terminated UTF-8. Every string an export returns is a
 * new allocation owned by the caller, who releases it exactly once with
 * kiv_string_free; a null result means there is nothing to return, an empty
 * result is an empty string. String arguments are only read during the call;
 * a null pointer or text that is not valid UTF-8 reads as the empty text
 * (paths and the text before the caret read it as absent instead). JSON that
 * does not parse is never an error: each call falls back to an empty list,
 * an empty object or does nothing. JSON returned is compact.
 *
 * Every export accepts a null handle and then does nothing: string results
 * are null, booleans false, counts 0 (kiv_engine_is_seeded answers true and
 * kiv_history_entries_json "[]"). An internal fault ends the process; no
 * failure returns half done.
 *
 * Flags passed in are 32-bit integers, any non-zero value meaning true.
 * Typing modes: 1 phoneticFirst, 2 phoneticOnly, any other value dictionary.
 * Key kinds are the KIV_KEY_* values below: KIV_KEY_CHARACTER with the code
 * point (one that is not a Unicode scalar value counts as "other"), one of
 * the special keys, any other value "other". Modifiers are the KIV_MOD_*
 * bits.
 *
 * Threads: engines, contexts and history stores lock themselves and may be
 * shared between threads; a composer, session or recorder belongs to one
 * thread at a time.
 *
 * Files: an engine or context with a folder writes its picks, learned words
 * and statistics on a writer thread of its own, never during the call that
 * changed them. kiv_engine_flush_learning waits until everything its engine
 * changed so far is written; releasing the last handle of an engine or
 * context writes what waits before it returns.
 */
#ifndef KIV_H_
#define KIV_H_

#include <stdbool.h>
#include <stdint.h>

#if defined(_WIN32)
#define KIV_API __declspec(dllexport)
#else
#define KIV_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
#define KIV_NOEXCEPT noexcept
extern "C" {
#else
#define KIV_NOEXCEPT
#endif

/* Key kinds, numbered as the engine's key table numbers them. */
enum {
  KIV_KEY_CHARACTER = 0,
  KIV_KEY_SPACE = 1,
  KIV_KEY_ENTER = 2,
  KIV_KEY_BACKSPACE = 3,
  KIV_KEY_ESC = 4,
  KIV_KEY_TAB = 5,
  KIV_KEY_UP = 6,
  KIV_KEY_DOWN = 7,
  KIV_KEY_LEFT = 8,
  KIV_KEY_RIGHT = 9,
  KIV_KEY_OTHER = 10
};

/* Modifier bits. */
enum {
  KIV_MOD_SHIFT = 1,
  KIV_MOD_CTRL = 2,
  KIV_MOD_ALTGR = 4,
  KIV_MOD_ALT_OR_WIN = 8
};

typedef struct KivEngine KivEngine;
typedef struct KivComposer KivComposer;
typedef struct KivContext KivContext;
typedef struct KivSession KivSession;
typedef struct KivHistory KivHistory;
typedef struct KivRecorder KivRecorder;

/* ---- Engine: suggestions, English words, learning, remembered picks ---- */

/* The picks file; learned.json and shared.json lie beside it. No path (null,
 * empty, not UTF-8): picks and learning stay in memory. Never null. */
KIV_API KivEngine* kiv_engine_new(const char* picks_path) KIV_NOEXCEPT;
KIV_API void kiv_engine_free(KivEngine* engine) KIV_NOEXCEPT;
/* Suggestions JSON, with smart suggestions on and no words before the caret. */
KIV_API char* kiv_engine_suggestions_json(KivEngine* engine, const char* roman,
                                          int32_t typing_mode, uint32_t max_suggestions,
                                          int32_t remember_picks,
                                          int32_t english_words) KIV_NOEXCEPT;
/* words_before: a JSON array of strings (no words when it does not parse). */
KIV_API char* kiv_engine_suggestions_in_json(KivEngine* engine, const char* roman,
                                             int32_t typing_mode, uint32_t max_suggestions,
                                             int32_t remember_picks, int32_t english_words,
                                             int32_t smart_suggestions,
                                             const char* words_before) KIV_NOEXCEPT;
KIV_API void kiv_engine_commit(KivEngine* engine, const char* roman,
                               const char* committed) KIV_NOEXCEPT;
/* The Bangla text of an English word, or the empty text. */
KIV_API char* kiv_engine_bangla_meaning(KivEngine* engine, const char* word,
                                        const char* exclude_json) KIV_NOEXCEPT;
KIV_API char* kiv_engine_english_rows_json(KivEngine* engine) KIV_NOEXCEPT;
/* The built-in entry of the word, or the text "null". */
KIV_API char* kiv_engine_english_shipped_json(KivEngine* engine, const char* en) KIV_NOEXCEPT;
/* The edits list with one word changed; the engine is not changed. */
KIV_API char* kiv_engine_english_upsert_json(KivEngine* engine, const char* edits_json,
                                             const char* word_json) KIV_NOEXCEPT;
KIV_API void kiv_engine_set_english_edits_json(KivEngine* engine,
                                               const char* edits_json) KIV_NOEXCEPT;
/* A JSON object from roman text to Bangla text. */
KIV_API void kiv_engine_set_user_words_json(KivEngine* engine,
                                            const char* words_json) KIV_NOEXCEPT;
/* No path: the built-in model. False when the file gives no model (the
 * current one stays). */
KIV_API bool kiv_engine_set_model_file(KivEngine* engine, const char* path) KIV_NOEXCEPT;
KIV_API void kiv_engine_seed_json(KivEngine* engine, const char* texts_json) KIV_NOEXCEPT;
KIV_API bool kiv_engine_is_seeded(KivEngine* engine) KIV_NOEXCEPT;
/* {"newWords":N,"words":N} */
KIV_API char* kiv_engine_learned_json(KivEngine* engine) KIV_NOEXCEPT;
KIV_API void kiv_engine_flush_learning(KivEngine* engine) KIV_NOEXCEPT;
KIV_API void kiv_engine_clear_learning(KivEngine* engine) KIV_NOEXCEPT;
/* The weekly report, or null when there is nothing to report. */
KIV_API char* kiv_engine_learning_report_json(KivEngine* engine, const char* install_id,
                                              const char* platform,
                                              const char* version) KIV_NOEXCEPT;
KIV_API void kiv_engine_learning_sent(KivEngine* engine, const char* report_json) KIV_NOEXCEPT;
KIV_API int64_t kiv_engine_memory_count(KivEngine* engine) KIV_NOEXCEPT;
KIV_API void kiv_engine_memory_clear(KivEngine* engine) KIV_NOEXCEPT;

/* ---- Composer: one composition without settings files or history ---- */

KIV_API KivComposer* kiv_composer_new(KivEngine* engine) KIV_NOEXCEPT;
KIV_API void kiv_composer_free(KivComposer* composer) KIV_NOEXCEPT;
KIV_API void kiv_composer_configure(KivComposer* composer, int32_t bangla_digits,
                                    int32_t dari_full_stop, int32_t enter_adds_newline,
                                    int32_t typing_mode, uint32_t max_suggestions,
                                    int32_t remember_picks, int32_t english_words) KIV_NOEXCEPT;
/* An id of a built-in layout, anything else for phonetic typing. */
KIV_API void kiv_composer_set_layout(KivComposer* composer, const char* layout_id,
                                     int32_t vowel_forming, int32_t old_reph,
                                     int32_t chandra_fix, int32_t old_kar_order,
                                     int32_t traditional_kar) KIV_NOEXCEPT;
KIV_API void kiv_composer_set_smart(KivComposer* composer, int32_t smart_suggestions,
                                    int32_t learn) KIV_NOEXCEPT;
/* Whether the key was consumed; its commit waits in the commit slot. */
KIV_API bool kiv_composer_handle(KivComposer* composer, int32_t key_kind, uint32_t code_point,
                                 int32_t modifiers) KIV_NOEXCEPT;
KIV_API bool kiv_composer_accepts(KivComposer* composer, uint32_t code_point,
                                  int32_t modifiers) KIV_NOEXCEPT;
KIV_API bool kiv_composer_is_composing(KivComposer* composer) KIV_NOEXCEPT;
KIV_API bool kiv_composer_is_composable(KivComposer* composer, uint32_t code_point) KIV_NOEXCEPT;
/* The roman buffer. */
KIV_API char* kiv_composer_buffer(KivComposer* composer) KIV_NOEXCEPT;
KIV_API char* kiv_composer_marked_text(KivComposer* composer) KIV_NOEXCEPT;
/* The cached list for the current buffer, or null; never asks the engine. */
KIV_API char* kiv_composer_suggestions_json(KivComposer* composer) KIV_NOEXCEPT;
KIV_API void kiv_composer_provide_json(KivComposer* composer,
                                       const char* suggestions_json) KIV_NOEXCEPT;
KIV_API char* kiv_composer_choose(KivComposer* composer, uint32_t index) KIV_NOEXCEPT;
KIV_API char* kiv_composer_commit_selected(KivComposer* composer) KIV_NOEXCEPT;
KIV_API char* kiv_composer_take_commit(KivComposer* composer) KIV_NOEXCEPT;
KIV_API char* kiv_composer_last_commit_json(KivComposer* composer) KIV_NOEXCEPT;
KIV_API char* kiv_composer_predictions_json(KivComposer* composer, uint32_t max) KIV_NOEXCEPT;
KIV_API void kiv_composer_accept_prediction(KivComposer* composer, const char* word) KIV_NOEXCEPT;
KIV_API char* kiv_composer_context_json(KivComposer* composer) KIV_NOEXCEPT;
/* Null: no text before the caret. */
KIV_API void kiv_composer_set_text_before(KivComposer* composer, const char* text) KIV_NOEXCEPT;
KIV_API void kiv_composer_reset_context(KivComposer* composer) KIV_NOEXCEPT;

/* ---- Context and session: the whole engine on one user folder ---- */

/* No path: the default data folder. Never null. */
KIV_API KivContext* kiv_context_new(const char* folder) KIV_NOEXCEPT;
KIV_API void kiv_context_free(KivContext* context) KIV_NOEXCEPT;
KIV_API char* kiv_context_settings_json(KivContext* context) KIV_NOEXCEPT;
/* The time is not used: the context reads the system clock. */
KIV_API void kiv_context_tick(KivContext* context, double now) KIV_NOEXCEPT;

KIV_API KivSession* kiv_session_new(KivContext* context) KIV_NOEXCEPT;
KIV_API void kiv_session_free(KivSession* session) KIV_NOEXCEPT;
KIV_API bool kiv_session_key(KivSession* session, int32_t key_kind, uint32_t code_point,
                             int32_t modifiers, const char* app_id,
                             const char* app_name) KIV_NOEXCEPT;
KIV_API bool kiv_session_accepts(KivSession* session, int32_t key_kind, uint32_t code_point,
                                 int32_t modifiers) KIV_NOEXCEPT;
KIV_API char* kiv_session_candidates_json(KivSession* session) KIV_NOEXCEPT;
KIV_API char* kiv_session_choose(KivSession* session, uint32_t index, const char* app_id,
                                 const char* app_name) KIV_NOEXCEPT;
KIV_API char* kiv_session_commit(KivSession* session, const char* app_id,
                                 const char* app_name) KIV_NOEXCEPT;
KIV_API char* kiv_session_marked_text(KivSession* session) KIV_NOEXCEPT;
KIV_API char* kiv_session_take_commit(KivSession* session) KIV_NOEXCEPT;

/* ---- History store and typing recorder ---- */

/* No path: a private in-memory database. Null when it cannot be opened. */
KIV_API KivHistory* kiv_history_open(const char* path) KIV_NOEXCEPT;
KIV_API void kiv_history_free(KivHistory* history) KIV_NOEXCEPT;
/* The new row id; 0 for JSON that is not one entry. */
KIV_API int64_t kiv_history_add_json(KivHistory* history, const char* entry_json) KIV_NOEXCEPT;
KIV_API int64_t kiv_history_count(KivHistory* history) KIV_NOEXCEPT;
KIV_API void kiv_history_delete(KivHistory* history, int64_t id) KIV_NOEXCEPT;
KIV_API void kiv_history_delete_all(KivHistory* history) KIV_NOEXCEPT;
KIV_API void kiv_history_delete_older_than(KivHistory* history, double cutoff) KIV_NOEXCEPT;
/* Newest first. */
KIV_API char* kiv_history_entries_json(KivHistory* history, const char* query, uint32_t limit,
                                       uint32_t offset) KIV_NOEXCEPT;

KIV_API KivRecorder* kiv_recorder_new(double idle_limit) KIV_NOEXCEPT;
KIV_API void kiv_recorder_free(KivRecorder* recorder) KIV_NOEXCEPT;
KIV_API void kiv_recorder_set_idle_limit(KivRecorder* recorder, double idle_limit) KIV_NOEXCEPT;
/* The entry this call closed, or null. */
KIV_API char* kiv_recorder_typed(KivRecorder* recorder, const char* text, const char* app_id,
                                 const char* app_name, double now) KIV_NOEXCEPT;
KIV_API void kiv_recorder_delete_backward(KivRecorder* recorder, const char* app_id,
                                          double now) KIV_NOEXCEPT;
/* The pending text as typed. */
KIV_API char* kiv_recorder_pending(KivRecorder* recorder) KIV_NOEXCEPT;
KIV_API char* kiv_recorder_finish(KivRecorder* recorder) KIV_NOEXCEPT;

/* ---- Insights ---- */

/* "{}" when the input is not valid. */
KIV_API char* kiv_insights_json(const char* input_json) KIV_NOEXCEPT;
KIV_API char* kiv_insights_category(const char* app_id) KIV_NOEXCEPT;
KIV_API char* kiv_insights_comparison(uint64_t words) KIV_NOEXCEPT;
KIV_API char* kiv_insights_speed_level(uint32_t wpm) KIV_NOEXCEPT;

/* ---- Spell checking: one checker per process, built from the first
 * non-null engine handed in ---- */

KIV_API char* kiv_spell_check_json(KivEngine* engine, const char* text,
                                   const char* options_json) KIV_NOEXCEPT;
KIV_API char* kiv_spell_suggest_json(KivEngine* engine, const char* word) KIV_NOEXCEPT;
KIV_API void kiv_spell_add_word(KivEngine* engine, const char* word) KIV_NOEXCEPT;
KIV_API void kiv_spell_remove_word(KivEngine* engine, const char* word) KIV_NOEXCEPT;
KIV_API void kiv_spell_load_words(KivEngine* engine, const char* path) KIV_NOEXCEPT;
KIV_API char* kiv_spell_words_json(KivEngine* engine) KIV_NOEXCEPT;

/* ---- Single calls ---- */

KIV_API char* kiv_layouts_json(void) KIV_NOEXCEPT;
KIV_API char* kiv_onscreen_json(void) KIV_NOEXCEPT;
KIV_API char* kiv_parse_phonetic(const char* roman) KIV_NOEXCEPT;
/* With the rules of the context's engine; null for a null context. */
KIV_API char* kiv_phonetic(KivContext* context, const char* roman) KIV_NOEXCEPT;
KIV_API char* kiv_prepare_phonetic(const char* roman) KIV_NOEXCEPT;
KIV_API char* kiv_unicode_to_bijoy(const char* text) KIV_NOEXCEPT;
/* The gap kept between a caret line of this height and a candidate window. */
KIV_API double kiv_candidate_clearance(double size) KIV_NOEXCEPT;
KIV_API void kiv_string_free(char* text) KIV_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* KIV_H_ */
