/* A host written in C: loads the text-service library at run time, finds
 * every kiv_ export, calls each with real arguments and with null handles,
 * checks the answers and releases every string it is given.
 *
 * Usage: kiv_capi_host PATH_OF_LIBRARY */
#include <dlfcn.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/src/capi/kiv.h"

#define KIV_EXPORTS(X)                                                                    \
  X(kiv_history_open) X(kiv_history_free) X(kiv_history_add_json) X(kiv_history_count)    \
  X(kiv_history_delete) X(kiv_history_delete_all) X(kiv_history_delete_older_than)       \
  X(kiv_history_entries_json)                                                             \
  X(kiv_recorder_new) X(kiv_recorder_free) X(kiv_recorder_set_idle_limit)                 \
  X(kiv_recorder_typed) X(kiv_recorder_delete_backward) X(kiv_recorder_pending)           \
  X(kiv_recorder_finish)                                                                  \
  X(kiv_insights_json) X(kiv_insights_category) X(kiv_insights_comparison)                \
  X(kiv_insights_speed_level)                                                             \
  X(kiv_layouts_json) X(kiv_onscreen_json) X(kiv_parse_phonetic) X(kiv_prepare_phonetic)  \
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
  void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (lib == NULL) {
    fprintf(stderr, "cannot load %s: %s\n", argv[1], dlerror());
    return 1;
  }
  /* dlsym gives an object pointer; POSIX guarantees it converts to a
     function pointer, which memcpy does without a cast ISO C forbids. */
#define LOAD(name)                                                  \
  {                                                                 \
    void* symbol = dlsym(lib, #name);                               \
    if (symbol == NULL) {                                           \
      fprintf(stderr, "missing export %s\n", #name);                \
      return 1;                                                     \
    }                                                               \
    memcpy(&p_##name, &symbol, sizeof symbol);                      \
  }
  KIV_EXPORTS(LOAD)

  history_family();
  recorder_family();
  insights_family();
  single_calls();

  dlclose(lib);
  if (failures != 0) {
    fprintf(stderr, "%d checks failed\n", failures);
    return 1;
  }
  printf("every export answered as expected\n");
  return 0;
}
