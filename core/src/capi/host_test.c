/* A host written in C: loads the text-service library at run time, finds
 * every kiv_ export, calls each with real arguments and with null handles,
 * checks the answers and releases every string it is given.
 *
 * Usage: kiv_capi_host PATH_OF_LIBRARY */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/src/capi/host_os.h"
#include "core/src/capi/kiv.h"

#define KIV_EXPORTS(X)                                                                    \
  X(kiv_engine_new) X(kiv_engine_free) X(kiv_engine_suggestions_json)                     \
  X(kiv_engine_suggestions_in_json) X(kiv_engine_commit) X(kiv_engine_bangla_meaning)     \
  X(kiv_engine_english_rows_json) X(kiv_engine_english_shipped_json)                      \
  X(kiv_engine_english_upsert_json) X(kiv_engine_set_english_edits_json)                  \
  X(kiv_engine_set_user_words_json) X(kiv_engine_set_model_file) X(kiv_engine_seed_json)  \
  X(kiv_engine_is_seeded) X(kiv_engine_learned_json) X(kiv_engine_flush_learning)         \
  X(kiv_engine_clear_learning) X(kiv_engine_learning_report_json)                         \
  X(kiv_engine_learning_sent) X(kiv_engine_memory_count) X(kiv_engine_memory_clear)       \
  X(kiv_composer_new) X(kiv_composer_free) X(kiv_composer_configure)                      \
  X(kiv_composer_set_layout) X(kiv_composer_set_smart) X(kiv_composer_handle)             \
  X(kiv_composer_accepts) X(kiv_composer_is_composing) X(kiv_composer_is_composable)      \
  X(kiv_composer_buffer) X(kiv_composer_marked_text) X(kiv_composer_suggestions_json)     \
  X(kiv_composer_provide_json) X(kiv_composer_choose) X(kiv_composer_commit_selected)     \
  X(kiv_composer_take_commit) X(kiv_composer_last_commit_json)                            \
  X(kiv_composer_predictions_json) X(kiv_composer_accept_prediction)                      \
  X(kiv_composer_context_json) X(kiv_composer_set_text_before)                            \
  X(kiv_composer_reset_context)                                                           \
  X(kiv_context_new) X(kiv_context_free) X(kiv_context_settings_json) X(kiv_context_tick) \
  X(kiv_session_new) X(kiv_session_free) X(kiv_session_key) X(kiv_session_accepts)        \
  X(kiv_session_candidates_json) X(kiv_session_choose) X(kiv_session_commit)              \
  X(kiv_session_marked_text) X(kiv_session_take_commit)                                   \
  X(kiv_history_open) X(kiv_history_free) X(kiv_history_add_json) X(kiv_history_count)    \
  X(kiv_history_delete) X(kiv_history_delete_all) X(kiv_history_delete_older_than)       \
  X(kiv_history_entries_json)                                                             \
  X(kiv_recorder_new) X(kiv_recorder_free) X(kiv_recorder_set_idle_limit)                 \
  X(kiv_recorder_typed) X(kiv_recorder_delete_backward) X(kiv_recorder_pending)           \
  X(kiv_recorder_finish)                                                                  \
  X(kiv_insights_json) X(kiv_insights_category) X(kiv_insights_comparison)                \
  X(kiv_insights_speed_level)                                                             \
  X(kiv_spell_check_json) X(kiv_spell_suggest_json) X(kiv_spell_add_word)                 \
  X(kiv_spell_remove_word) X(kiv_spell_load_words) X(kiv_spell_words_json)                \
  X(kiv_layouts_json) X(kiv_onscreen_json) X(kiv_parse_phonetic) X(kiv_phonetic)          \
  X(kiv_prepare_phonetic)                                                                 \
  X(kiv_unicode_to_bijoy) X(kiv_candidate_clearance) X(kiv_string_free)

/* One pointer per export, named as the export with a leading "p_". */
#define DECLARE(name) static __typeof__(&name) p_##name;
KIV_EXPORTS(DECLARE)

static int failures = 0;

#define CHECK(cond)                                                         \
  do {                                                                      \
    if (!(cond)) {                                                          \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      ++failures;                                                           \
    }                                                                       \
  } while (0)

/* Compares a returned string with the expected text (NULL: expects null)
 * and releases it. */
static void expect_text(int line, char* got, const char* want) {
  if (want == NULL ? got != NULL : got == NULL || strcmp(got, want) != 0) {
    fprintf(stderr, "host_test.c:%d: got \"%s\", want \"%s\"\n", line, got ? got : "(null)",
            want ? want : "(null)");
    ++failures;
  }
  p_kiv_string_free(got);
}
#define EXPECT_TEXT(got, want) expect_text(__LINE__, (got), (want))

/* Whether a returned string holds the piece; releases it. */
static void expect_holds(int line, char* got, const char* piece) {
  if (got == NULL || strstr(got, piece) == NULL) {
    fprintf(stderr, "host_test.c:%d: \"%s\" lacks \"%s\"\n", line, got ? got : "(null)", piece);
    ++failures;
  }
  p_kiv_string_free(got);
}
#define EXPECT_HOLDS(got, piece) expect_holds(__LINE__, (got), (piece))

#define AMI "\xE0\xA6\x86\xE0\xA6\xAE\xE0\xA6\xBF"

/* A folder of its own under the test directory; returns the path in buf. */
static const char* test_folder(char* buf, size_t size, const char* name) {
  const char* base = getenv("KIV_TEST_TMP");
  snprintf(buf, size, "%s/capi-host-%s-%ld", base ? base : "/tmp", name, host_process_id());
  if (host_fresh_folder(buf) != 0) fprintf(stderr, "cannot make %s\n", buf);
  return buf;
}

static void engine_family(void) {
  char folder[512];
  char picks[600];
  test_folder(folder, sizeof folder, "engine");
  snprintf(picks, sizeof picks, "%s/selections.json", folder);
  KivEngine* e = p_kiv_engine_new(picks);
  CHECK(e != NULL);
  EXPECT_HOLDS(p_kiv_engine_suggestions_json(e, "ami", 0, 9, 1, 1), "{\"roman\":\"ami\",\"candidates\":[");
  EXPECT_HOLDS(p_kiv_engine_suggestions_in_json(e, "ami", 2, 9, 1, 1, 1, "[\"" AMI "\"]"),
               "\"phonetic\":\"" AMI "\"");
  p_kiv_engine_commit(e, "ami", AMI);
  CHECK(p_kiv_engine_memory_count(e) == 1);
  p_kiv_engine_memory_clear(e);
  CHECK(p_kiv_engine_memory_count(e) == 0);
  EXPECT_TEXT(p_kiv_engine_bangla_meaning(e, "", "[]"), "");
  EXPECT_HOLDS(p_kiv_engine_english_rows_json(e), "\"status\":\"shipped\"");
  EXPECT_TEXT(p_kiv_engine_english_shipped_json(e, "no-such-word-here"), "null");
  EXPECT_TEXT(p_kiv_engine_english_upsert_json(e, "[]", "{"), "[]");
  EXPECT_TEXT(p_kiv_engine_english_upsert_json(e, "x", "{\"en\":\"qwzx\",\"bn\":[\"" AMI "\"]}"),
              "[{\"en\":\"qwzx\",\"bn\":[\"" AMI "\"],\"banglaFirst\":false,\"checked\":false}]");
  p_kiv_engine_set_english_edits_json(e, "[{\"en\":\"qwzx\",\"bn\":[\"" AMI "\"]}]");
  EXPECT_HOLDS(p_kiv_engine_english_rows_json(e), "\"en\":\"qwzx\"");
  p_kiv_engine_set_user_words_json(e, "{\"qqq\":\"" AMI "\"}");
  EXPECT_HOLDS(p_kiv_engine_suggestions_json(e, "qqq", 0, 9, 1, 1), AMI);
  CHECK(!p_kiv_engine_set_model_file(e, "/nonexistent/model.bin"));
  CHECK(p_kiv_engine_set_model_file(e, NULL));
  EXPECT_TEXT(p_kiv_engine_learned_json(e), "{\"newWords\":0,\"words\":0}");
  CHECK(!p_kiv_engine_is_seeded(e));
  p_kiv_engine_seed_json(e, "[\"" AMI "\"]");
  CHECK(p_kiv_engine_is_seeded(e));
  EXPECT_TEXT(p_kiv_engine_learned_json(e), "{\"newWords\":0,\"words\":1}");
  p_kiv_engine_flush_learning(e);
  EXPECT_TEXT(p_kiv_engine_learning_report_json(e, "id", "linux", "1"), NULL);
  p_kiv_engine_learning_sent(e, "{}");
  p_kiv_engine_clear_learning(e);
  EXPECT_TEXT(p_kiv_engine_learned_json(e), "{\"newWords\":0,\"words\":0}");
  p_kiv_engine_free(e);

  EXPECT_TEXT(p_kiv_engine_suggestions_json(NULL, "ami", 0, 9, 1, 1), NULL);
  EXPECT_TEXT(p_kiv_engine_suggestions_in_json(NULL, "ami", 0, 9, 1, 1, 1, "[]"), NULL);
  p_kiv_engine_commit(NULL, "ami", AMI);
  EXPECT_TEXT(p_kiv_engine_bangla_meaning(NULL, "a", "[]"), NULL);
  EXPECT_TEXT(p_kiv_engine_english_rows_json(NULL), NULL);
  EXPECT_TEXT(p_kiv_engine_english_shipped_json(NULL, "a"), NULL);
  EXPECT_TEXT(p_kiv_engine_english_upsert_json(NULL, "[]", "{}"), NULL);
  p_kiv_engine_set_english_edits_json(NULL, "[]");
  p_kiv_engine_set_user_words_json(NULL, "{}");
  CHECK(!p_kiv_engine_set_model_file(NULL, NULL));
  p_kiv_engine_seed_json(NULL, "[]");
  CHECK(p_kiv_engine_is_seeded(NULL));
  EXPECT_TEXT(p_kiv_engine_learned_json(NULL), NULL);
  p_kiv_engine_flush_learning(NULL);
  p_kiv_engine_clear_learning(NULL);
  EXPECT_TEXT(p_kiv_engine_learning_report_json(NULL, "a", "b", "c"), NULL);
  p_kiv_engine_learning_sent(NULL, "{}");
  CHECK(p_kiv_engine_memory_count(NULL) == 0);
  p_kiv_engine_memory_clear(NULL);
  p_kiv_engine_free(NULL);
}

static void composer_family(void) {
  KivEngine* e = p_kiv_engine_new(NULL);
  KivComposer* c = p_kiv_composer_new(e);
  CHECK(c != NULL);
  /* The composer keeps its engine alive. */
  p_kiv_engine_free(e);
  p_kiv_composer_configure(c, 1, 1, 0, 0, 9, 1, 1);
  p_kiv_composer_set_smart(c, 1, 1);
  EXPECT_TEXT(p_kiv_composer_buffer(c), "");
  EXPECT_TEXT(p_kiv_composer_marked_text(c), "");
  CHECK(p_kiv_composer_is_composable(c, '7'));
  CHECK(!p_kiv_composer_is_composable(c, '-'));
  CHECK(p_kiv_composer_accepts(c, 'a', 0));
  CHECK(!p_kiv_composer_accepts(c, 0xD800, 0));
  CHECK(p_kiv_composer_handle(c, 0, 'a', 0));
  CHECK(p_kiv_composer_handle(c, 0, 'm', 0));
  CHECK(p_kiv_composer_handle(c, 0, 'i', 0));
  CHECK(p_kiv_composer_is_composing(c));
  EXPECT_TEXT(p_kiv_composer_buffer(c), "ami");
  EXPECT_TEXT(p_kiv_composer_marked_text(c), AMI);
  EXPECT_TEXT(p_kiv_composer_suggestions_json(c), NULL);
  EXPECT_TEXT(p_kiv_composer_predictions_json(c, 3), "[]");
  EXPECT_TEXT(p_kiv_composer_choose(c, 4000000000u), NULL);
  EXPECT_HOLDS(p_kiv_composer_suggestions_json(c), "{\"roman\":\"ami\"");
  p_kiv_composer_provide_json(c, "[\"ami\",[\"x\"],0,\"y\"]");
  EXPECT_HOLDS(p_kiv_composer_suggestions_json(c), AMI);
  CHECK(!p_kiv_composer_handle(c, 1, 0, 0)); /* Space commits, then passes */
  EXPECT_TEXT(p_kiv_composer_take_commit(c), AMI);
  EXPECT_TEXT(p_kiv_composer_take_commit(c), NULL);
  EXPECT_TEXT(p_kiv_composer_last_commit_json(c),
              "{\"word\":\"" AMI "\",\"phonetic\":\"" AMI "\",\"pickedByUser\":false}");
  EXPECT_TEXT(p_kiv_composer_context_json(c), "[\"" AMI "\"]");
  p_kiv_composer_accept_prediction(c, AMI);
  EXPECT_TEXT(p_kiv_composer_context_json(c), "[\"" AMI "\",\"" AMI "\"]");
  EXPECT_HOLDS(p_kiv_composer_predictions_json(c, 3), "[");
  p_kiv_composer_reset_context(c);
  EXPECT_TEXT(p_kiv_composer_context_json(c), "[]");
  p_kiv_composer_set_text_before(c, AMI " ");
  EXPECT_TEXT(p_kiv_composer_context_json(c), "[\"" AMI "\"]");
  p_kiv_composer_set_text_before(c, NULL);
  CHECK(p_kiv_composer_handle(c, 0, 'k', 0));
  EXPECT_HOLDS(p_kiv_composer_commit_selected(c), "\xE0\xA6");
  p_kiv_composer_set_layout(c, "probhat", 1, 1, 1, 0, 0);
  CHECK(p_kiv_composer_handle(c, 0, 'k', 0));
  CHECK(p_kiv_composer_is_composing(c));
  EXPECT_HOLDS(p_kiv_composer_choose(c, 77), "\xE0\xA6");
  p_kiv_composer_set_layout(c, NULL, 1, 1, 1, 0, 0);
  CHECK(p_kiv_composer_accepts(c, 'a', 0));
  p_kiv_composer_free(c);

  CHECK(p_kiv_composer_new(NULL) == NULL);
  p_kiv_composer_free(NULL);
  p_kiv_composer_configure(NULL, 1, 1, 1, 1, 1, 1, 1);
  p_kiv_composer_set_layout(NULL, "probhat", 1, 1, 1, 1, 1);
  p_kiv_composer_set_smart(NULL, 1, 1);
  CHECK(!p_kiv_composer_handle(NULL, 0, 'a', 0));
  CHECK(!p_kiv_composer_accepts(NULL, 'a', 0));
  CHECK(!p_kiv_composer_is_composing(NULL));
  CHECK(!p_kiv_composer_is_composable(NULL, 'a'));
  EXPECT_TEXT(p_kiv_composer_buffer(NULL), NULL);
  EXPECT_TEXT(p_kiv_composer_marked_text(NULL), NULL);
  EXPECT_TEXT(p_kiv_composer_suggestions_json(NULL), NULL);
  p_kiv_composer_provide_json(NULL, "{}");
  EXPECT_TEXT(p_kiv_composer_choose(NULL, 0), NULL);
  EXPECT_TEXT(p_kiv_composer_commit_selected(NULL), NULL);
  EXPECT_TEXT(p_kiv_composer_take_commit(NULL), NULL);
  EXPECT_TEXT(p_kiv_composer_last_commit_json(NULL), NULL);
  EXPECT_TEXT(p_kiv_composer_predictions_json(NULL, 1), NULL);
  p_kiv_composer_accept_prediction(NULL, "a");
  EXPECT_TEXT(p_kiv_composer_context_json(NULL), NULL);
  p_kiv_composer_set_text_before(NULL, "a");
  p_kiv_composer_reset_context(NULL);
}

static void context_and_session_families(void) {
  char folder[512];
  test_folder(folder, sizeof folder, "session");
  KivContext* context = p_kiv_context_new(folder);
  CHECK(context != NULL);
  EXPECT_HOLDS(p_kiv_context_settings_json(context), "{\"typingMode\":\"dictionary\"");
  EXPECT_TEXT(p_kiv_phonetic(context, "ami"), AMI);
  KivSession* s = p_kiv_session_new(context);
  CHECK(s != NULL);
  EXPECT_TEXT(p_kiv_session_marked_text(s), "");
  CHECK(p_kiv_session_accepts(s, 0, 'k', 0));
  CHECK(!p_kiv_session_accepts(s, -1, 'k', 0));
  CHECK(p_kiv_session_key(s, 0, 'k', 0, "notepad.exe", "Notepad"));
  CHECK(p_kiv_session_key(s, 0, 'i', 0, "notepad.exe", "Notepad"));
  EXPECT_HOLDS(p_kiv_session_candidates_json(s), "{\"candidates\":[");
  EXPECT_TEXT(p_kiv_session_choose(s, 1000, "notepad.exe", "Notepad"), NULL);
  EXPECT_HOLDS(p_kiv_session_choose(s, 0, "notepad.exe", "Notepad"), "\xE0\xA6");
  CHECK(p_kiv_session_key(s, 0, 'a', 0, "notepad.exe", "Notepad"));
  CHECK(!p_kiv_session_key(s, 1, 0, 0, "notepad.exe", "Notepad"));
  EXPECT_HOLDS(p_kiv_session_take_commit(s), "\xE0\xA6");
  EXPECT_TEXT(p_kiv_session_take_commit(s), NULL);
  CHECK(p_kiv_session_key(s, 0, 'a', 0, "notepad.exe", "Notepad"));
  EXPECT_HOLDS(p_kiv_session_commit(s, "notepad.exe", "Notepad"), "\xE0\xA6");
  EXPECT_TEXT(p_kiv_session_commit(s, "notepad.exe", "Notepad"), NULL);
  p_kiv_context_tick(context, 0.0);
  /* The session outlives the context handle. */
  p_kiv_context_free(context);
  CHECK(p_kiv_session_key(s, 0, 'k', 0, "notepad.exe", "Notepad"));
  EXPECT_HOLDS(p_kiv_session_marked_text(s), "\xE0\xA6");
  p_kiv_session_free(s);

  CHECK(p_kiv_session_new(NULL) == NULL);
  EXPECT_TEXT(p_kiv_context_settings_json(NULL), NULL);
  p_kiv_context_tick(NULL, 0.0);
  p_kiv_context_free(NULL);
  EXPECT_TEXT(p_kiv_phonetic(NULL, "ami"), NULL);
  CHECK(!p_kiv_session_key(NULL, 0, 'a', 0, "a", "b"));
  CHECK(!p_kiv_session_accepts(NULL, 0, 'a', 0));
  EXPECT_TEXT(p_kiv_session_candidates_json(NULL), NULL);
  EXPECT_TEXT(p_kiv_session_choose(NULL, 0, "a", "b"), NULL);
  EXPECT_TEXT(p_kiv_session_commit(NULL, "a", "b"), NULL);
  EXPECT_TEXT(p_kiv_session_marked_text(NULL), NULL);
  EXPECT_TEXT(p_kiv_session_take_commit(NULL), NULL);
  p_kiv_session_free(NULL);
}

static void spell_family(void) {
  /* Before any checker exists a null engine gets the null answers. */
  EXPECT_TEXT(p_kiv_spell_check_json(NULL, "x", "{}"), NULL);
  EXPECT_TEXT(p_kiv_spell_suggest_json(NULL, "x"), NULL);
  EXPECT_TEXT(p_kiv_spell_words_json(NULL), NULL);
  p_kiv_spell_add_word(NULL, "x");
  p_kiv_spell_remove_word(NULL, "x");
  p_kiv_spell_load_words(NULL, "x");

  char folder[512];
  char words[600];
  test_folder(folder, sizeof folder, "spell");
  snprintf(words, sizeof words, "%s/spelling-words.json", folder);
  KivEngine* e = p_kiv_engine_new(NULL);
  EXPECT_TEXT(p_kiv_spell_check_json(e, AMI, "{}"), "[]");
  p_kiv_engine_free(e);
  /* From now on the checker answers whatever the engine argument. */
  p_kiv_spell_load_words(NULL, words);
  EXPECT_TEXT(p_kiv_spell_words_json(NULL), "[]");
  p_kiv_spell_add_word(NULL, "\xE0\xA6\x96\xE0\xA6\x96");
  p_kiv_spell_add_word(NULL, NULL);
  EXPECT_TEXT(p_kiv_spell_words_json(NULL), "[\"\",\"\xE0\xA6\x96\xE0\xA6\x96\"]");
  p_kiv_spell_remove_word(NULL, NULL);
  EXPECT_TEXT(p_kiv_spell_words_json(NULL), "[\"\xE0\xA6\x96\xE0\xA6\x96\"]");
  EXPECT_HOLDS(p_kiv_spell_suggest_json(NULL, AMI), "{\"suggestions\":[");
  EXPECT_TEXT(p_kiv_spell_check_json(NULL, NULL, NULL), "[]");
}

static const char* kEntry =
    "{\"id\":999,\"started\":10.5,\"ended\":20.0,\"appId\":\"notepad.exe\","
    "\"appName\":\"Notepad\",\"text\":\"\xE0\xA6\x86\xE0\xA6\xAE\xE0\xA6\xBF\"}";

static void history_family(void) {
  KivHistory* h = p_kiv_history_open("");
  CHECK(h != NULL);
  CHECK(p_kiv_history_count(h) == 0);
  EXPECT_TEXT(p_kiv_history_entries_json(h, NULL, 10, 0), "[]");
  CHECK(p_kiv_history_add_json(h, kEntry) == 1);
  CHECK(p_kiv_history_add_json(h, "{},") == 0);
  CHECK(p_kiv_history_count(h) == 1);
  EXPECT_TEXT(p_kiv_history_entries_json(h, "Note", 10, 0),
              "[{\"id\":1,\"started\":10.5,\"ended\":20.0,\"appId\":\"notepad.exe\","
              "\"appName\":\"Notepad\",\"text\":\"\xE0\xA6\x86\xE0\xA6\xAE\xE0\xA6\xBF\"}]");
  p_kiv_history_delete(h, 1);
  CHECK(p_kiv_history_count(h) == 0);
  CHECK(p_kiv_history_add_json(h, kEntry) == 2);
  p_kiv_history_delete_older_than(h, 30.0);
  CHECK(p_kiv_history_count(h) == 0);
  CHECK(p_kiv_history_add_json(h, kEntry) == 3);
  p_kiv_history_delete_all(h);
  CHECK(p_kiv_history_count(h) == 0);
  p_kiv_history_free(h);

  EXPECT_TEXT(p_kiv_history_entries_json(NULL, NULL, 10, 0), "[]");
  CHECK(p_kiv_history_add_json(NULL, kEntry) == 0);
  CHECK(p_kiv_history_count(NULL) == 0);
  p_kiv_history_delete(NULL, 1);
  p_kiv_history_delete_all(NULL);
  p_kiv_history_delete_older_than(NULL, 1.0);
  p_kiv_history_free(NULL);
}

static void recorder_family(void) {
  KivRecorder* r = p_kiv_recorder_new(60.0);
  CHECK(r != NULL);
  EXPECT_TEXT(p_kiv_recorder_typed(r, NULL, "x", "X", 0.0), NULL);
  EXPECT_TEXT(p_kiv_recorder_typed(r, "abc", "x", "X", 0.0), NULL);
  EXPECT_TEXT(p_kiv_recorder_typed(r, "d", "y", "Y", 10.0),
              "{\"id\":0,\"started\":0.0,\"ended\":0.0,\"appId\":\"x\",\"appName\":\"X\","
              "\"text\":\"abc\"}");
  p_kiv_recorder_delete_backward(r, "y", 11.0);
  EXPECT_TEXT(p_kiv_recorder_pending(r), "");
  p_kiv_recorder_set_idle_limit(r, 1.0);
  EXPECT_TEXT(p_kiv_recorder_typed(r, "  ", "y", "Y", 12.0), NULL);
  EXPECT_TEXT(p_kiv_recorder_pending(r), "  ");
  EXPECT_TEXT(p_kiv_recorder_finish(r), NULL);
  CHECK(p_kiv_recorder_typed(r, "ok", "y", "Y", 20.0) == NULL);
  EXPECT_HOLDS(p_kiv_recorder_finish(r), "\"text\":\"ok\"");
  p_kiv_recorder_free(r);

  EXPECT_TEXT(p_kiv_recorder_typed(NULL, "a", "x", "X", 0.0), NULL);
  EXPECT_TEXT(p_kiv_recorder_pending(NULL), NULL);
  EXPECT_TEXT(p_kiv_recorder_finish(NULL), NULL);
  p_kiv_recorder_delete_backward(NULL, "x", 0.0);
  p_kiv_recorder_set_idle_limit(NULL, 1.0);
  p_kiv_recorder_free(NULL);
}

static void insights_family(void) {
  EXPECT_TEXT(p_kiv_insights_json(NULL), "{}");
  EXPECT_TEXT(p_kiv_insights_json("[]"), "{}");
  EXPECT_HOLDS(p_kiv_insights_json("{\"entries\":[]}"),
               "\"speedLevel\":\"Not enough typing yet\"");
  EXPECT_TEXT(p_kiv_insights_category(NULL), "other");
  EXPECT_TEXT(p_kiv_insights_category("chatgpt.exe"), "ai");
  EXPECT_TEXT(p_kiv_insights_comparison(0), "Your first words will show up here.");
  EXPECT_TEXT(p_kiv_insights_speed_level(0), "Not enough typing yet");
  EXPECT_TEXT(p_kiv_insights_speed_level(4294967295u), "Lightning fast");
}

static void single_calls(void) {
  EXPECT_HOLDS(p_kiv_layouts_json(), "[{\"id\":\"probhat\"");
  EXPECT_HOLDS(p_kiv_layouts_json(), "{\"id\":\"bornona\"");
  EXPECT_HOLDS(p_kiv_onscreen_json(), "\"width\":1.0");
  EXPECT_TEXT(p_kiv_parse_phonetic("ami"), "\xE0\xA6\x86\xE0\xA6\xAE\xE0\xA6\xBF");
  EXPECT_TEXT(p_kiv_parse_phonetic(NULL), "");
  EXPECT_TEXT(p_kiv_prepare_phonetic(NULL), "");
  EXPECT_TEXT(p_kiv_prepare_phonetic("ami"), "ami");
  EXPECT_TEXT(p_kiv_unicode_to_bijoy(NULL), "");
  EXPECT_TEXT(p_kiv_unicode_to_bijoy("abc"), "abc");
  CHECK(p_kiv_candidate_clearance(NAN) == 6.0);
  CHECK(p_kiv_candidate_clearance(INFINITY) == 6.0);
  CHECK(p_kiv_candidate_clearance(-5.0) == 6.0);
  CHECK(p_kiv_candidate_clearance(30.0) == 6.0);
  CHECK(p_kiv_candidate_clearance(40.0) == 8.0);
  p_kiv_string_free(NULL);
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s PATH_OF_LIBRARY\n", argv[0]);
    return 2;
  }
  /* The registry mirror and the default data folder stay in the test's
     own directory. */
  char home[512];
  test_folder(home, sizeof home, "home");
  host_set_env("XDG_CONFIG_HOME", home);
  host_set_env("APPDATA", home);

  char error[256];
  void* lib = host_load_library(argv[1], error, sizeof error);
  if (lib == NULL) {
    fprintf(stderr, "cannot load %s: %s\n", argv[1], error);
    return 1;
  }
#define LOAD(name)                                                  \
  {                                                                 \
    host_function function = host_find_function(lib, #name);        \
    if (function == NULL) {                                         \
      fprintf(stderr, "missing export %s\n", #name);                \
      return 1;                                                     \
    }                                                               \
    p_##name = (__typeof__(p_##name))function;                      \
  }
  KIV_EXPORTS(LOAD)

  engine_family();
  composer_family();
  context_and_session_families();
  spell_family();
  history_family();
  recorder_family();
  insights_family();
  single_calls();

  /* The library stays loaded, as it does in every host: its process-wide
     objects (rules, layouts, the spell checker) live until the process
     ends. */
  if (failures != 0) {
    fprintf(stderr, "%d checks failed\n", failures);
    return 1;
  }
  printf("every export answered as expected\n");
  return 0;
}
