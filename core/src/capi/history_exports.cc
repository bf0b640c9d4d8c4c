// The history and recorder families: a history store on any database file
// (or in memory) and stand-alone typing recorders.
#include <memory>

#include "core/src/base/json.h"
#include "core/src/capi/args.h"
#include "core/src/capi/c_string.h"
#include "core/src/capi/kiv.h"
#include "core/src/history/history_store.h"
#include "core/src/history/recorder.h"

using kiv::core::capi::guarded;
using kiv::core::capi::text_arg;

struct KivHistory {
  std::unique_ptr<kiv::core::HistoryStore> store;
};

struct KivRecorder {
  kiv::core::Recorder recorder;
};

namespace {

char* entry_or_null(const std::optional<kiv::core::HistoryEntry>& entry) {
  return entry ? kiv::core::into_c_string(kiv::core::write_history_entry(*entry)) : nullptr;
}

}  // namespace

extern "C" {

KivHistory* kiv_history_open(const char* path) noexcept {
  return guarded("kiv_history_open", [&]() -> KivHistory* {
    auto store = kiv::core::HistoryStore::open(kiv::core::capi::path_arg(path));
    if (!store) return nullptr;
    return new KivHistory{std::move(*store)};
  });
}

void kiv_history_free(KivHistory* history) noexcept {
  guarded("kiv_history_free", [&] { delete history; });
}

int64_t kiv_history_add_json(KivHistory* history, const char* entry_json) noexcept {
  return guarded("kiv_history_add_json", [&]() -> int64_t {
    if (history == nullptr) return 0;
    auto entry = kiv::core::read_history_entry(text_arg(entry_json));
    if (!entry) return 0;
    return history->store->add(*entry);
  });
}

int64_t kiv_history_count(KivHistory* history) noexcept {
  return guarded("kiv_history_count", [&]() -> int64_t {
    return history == nullptr ? 0 : history->store->count();
  });
}

void kiv_history_delete(KivHistory* history, int64_t id) noexcept {
  guarded("kiv_history_delete", [&] {
    if (history != nullptr) history->store->delete_entry(id);
  });
}

void kiv_history_delete_all(KivHistory* history) noexcept {
  guarded("kiv_history_delete_all", [&] {
    if (history != nullptr) history->store->delete_all();
  });
}

void kiv_history_delete_older_than(KivHistory* history, double cutoff) noexcept {
  guarded("kiv_history_delete_older_than", [&] {
    if (history != nullptr) history->store->delete_older_than(cutoff);
  });
}

char* kiv_history_entries_json(KivHistory* history, const char* query, uint32_t limit,
                               uint32_t offset) noexcept {
  return guarded("kiv_history_entries_json", [&] {
    if (history == nullptr) return kiv::core::borrowed_to_c_string("[]");
    return kiv::core::into_c_string(kiv::core::write_history_entries(
        history->store->entries(text_arg(query), limit, offset)));
  });
}

KivRecorder* kiv_recorder_new(double idle_limit) noexcept {
  return guarded("kiv_recorder_new", [&] { return new KivRecorder{kiv::core::Recorder(idle_limit)}; });
}

void kiv_recorder_free(KivRecorder* recorder) noexcept {
  guarded("kiv_recorder_free", [&] { delete recorder; });
}

void kiv_recorder_set_idle_limit(KivRecorder* recorder, double idle_limit) noexcept {
  guarded("kiv_recorder_set_idle_limit", [&] {
    if (recorder != nullptr) recorder->recorder.set_idle_limit(idle_limit);
  });
}

char* kiv_recorder_typed(KivRecorder* recorder, const char* text, const char* app_id,
                         const char* app_name, double now) noexcept {
  return guarded("kiv_recorder_typed", [&]() -> char* {
    if (recorder == nullptr) return nullptr;
    return entry_or_null(
        recorder->recorder.typed(text_arg(text), text_arg(app_id), text_arg(app_name), now));
  });
}

void kiv_recorder_delete_backward(KivRecorder* recorder, const char* app_id, double now) noexcept {
  guarded("kiv_recorder_delete_backward", [&] {
    if (recorder != nullptr) recorder->recorder.delete_backward(text_arg(app_id), now);
  });
}

char* kiv_recorder_pending(KivRecorder* recorder) noexcept {
  return guarded("kiv_recorder_pending", [&]() -> char* {
    if (recorder == nullptr) return nullptr;
    return kiv::core::into_c_string(recorder->recorder.pending());
  });
}

char* kiv_recorder_finish(KivRecorder* recorder) noexcept {
  return guarded("kiv_recorder_finish", [&]() -> char* {
    if (recorder == nullptr) return nullptr;
    return entry_or_null(recorder->recorder.finish());
  });
}

}  // extern "C"
