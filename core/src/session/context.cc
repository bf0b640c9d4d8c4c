/*
 * Binds one user folder to one engine and to the history of typed text. Creation fills in default
 * services, builds the engine, then opens the history and loads the user's files; reload later
 * picks up edits to those files by comparing stamps. Typed text goes through a recorder, and an
 * entry reaches the history store once later text, an idle tick or finish_recording closes it.
 * Settings, user words, English edits, recorder and history each have a mutex, and no method here
 * holds two of them at once.
 */
#include "core/src/session/context.h"

#include <chrono>
#include <unordered_map>

#include "core/src/base/file_io.h"
#include "core/src/base/utf.h"
#include "core/src/platform/file_registry.h"
#include "core/src/platform/user_folder.h"
#include "core/src/platform/user_store.h"
#include "core/src/records/words.h"

namespace kiv::core {
namespace {

constexpr std::string_view kSettingsFile = "settings.json";
constexpr std::string_view kUserWordsFile = "user-dictionary.json";
constexpr std::string_view kEnglishFile = "english-words.json";
constexpr std::string_view kPicksFile = "selections.json";
constexpr std::string_view kHistoryFile = "history.sqlite";

// Lengths are compared first, so the loop can index both strings with one counter.
bool equal_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

}  // namespace

bool is_excluded_app(const Settings& settings, std::string_view app_id) {
  for (const std::string& excluded : settings.excluded_apps) {
    if (equal_ascii_case(excluded, app_id)) return true;
  }
  return false;
}

// stats_ is built from the members because the parameters have been moved from by then; the class
// must therefore declare folder_, files_ and writer_ before it.
Context::Context(std::filesystem::path folder, std::shared_ptr<Engine> engine,
                 ContextOptions options)
    : folder_(std::move(folder)),
      engine_(std::move(engine)),
      files_(std::move(options.files)),
      mirror_(std::move(options.mirror)),
      clock_(std::move(options.clock)),
      writer_(std::move(options.writer)),
      stats_(folder_, files_, writer_) {}

Result<std::shared_ptr<Context>> Context::create(const EngineData& data, ContextOptions options) {
  std::filesystem::path folder = options.folder ? *options.folder : user_folder();
  // The clock comes first because the default file store is built with it.
  if (!options.clock) options.clock = system_wall_clock();
  if (!options.files) options.files = std::make_shared<PosixFileStore>(options.clock);
  if (!options.mirror) {
    options.mirror =
        std::make_shared<FileRegistryMirror>(default_registry_root(process_environment()));
  }
  if (!options.writer) options.writer = folder_writer(folder);
  // A process killed between writing a user file's new text and renaming
  // it leaves the text beside the file; nothing else would ever remove it.
  remove_stale_temp_files(folder);
  // Gets copies of the shared services, since options is moved into the Context only afterwards.
  auto engine =
      Engine::create(folder / kPicksFile, data, options.files, options.clock, options.writer);
  if (!engine.ok()) return engine.take_error();

  std::shared_ptr<Context> context(
      new Context(std::move(folder), std::move(engine).value(), std::move(options)));
  // May be null if the database cannot be opened; creation still succeeds, and store_entry tries
  // to open it again later.
  const std::shared_ptr<HistoryStore> history = context->open_history();
  // Must precede pruning and seeding, which both depend on the loaded settings. Pruning in turn
  // runs before seeding, so entries past their retention are not learned from.
  context->reload();
  context->prune_history();

  if (context->settings().learn_from_typing && !context->engine_->personal().is_seeded()) {
    std::vector<std::string> texts;
    if (history) {
      for (HistoryEntry& entry : history->entries("", kSeedEntryLimit, 0)) {
        texts.push_back(std::move(entry.text));
      }
    }
    context->engine_->seed_learning(texts);
  }
  return context;
}

void Context::reload() {
  {
    const std::filesystem::path path = folder_ / kSettingsFile;
    // The stamp is taken before the text is read. If the file changes in between, the older stamp
    // is kept and the next reload reads again; the other order could miss that change.
    const std::optional<Stamp> stamp = store_stamp(*files_, *mirror_, path);
    std::lock_guard lock(settings_mutex_);
    // Without a stamp on either side the file is read every time. The two blocks below differ: for
    // them, two absent stamps count as equal and nothing is read.
    if (!stamp || !settings_stamp_ || *stamp != *settings_stamp_) {
      const UserText found = store_read_state(*files_, *mirror_, path);
      Result<Settings> read = read_settings(found.text);
      if (found.state == FileState::Read && read.ok()) {
        settings_ = std::move(read).value();
        last_good_settings_ = settings_;
      } else if (found.state == FileState::Missing) {
        // A missing file means defaults, but last_good_settings_ is left alone.
        settings_ = default_settings();
      } else {
        // The file is there but could not be read or parsed. The last settings that parsed stay in
        // force, so a half-written file does not reset the user's choices; if none ever parsed,
        // closed_settings() applies.
        settings_ = last_good_settings_.value_or(closed_settings());
      }
      settings_stamp_ = stamp;
    }
  }
  {
    const std::filesystem::path path = folder_ / kUserWordsFile;
    const std::optional<Stamp> stamp = store_stamp(*files_, *mirror_, path);
    std::lock_guard lock(user_words_mutex_);
    // When a file that had a stamp loses it, the stamps differ and the engine is given the new,
    // possibly empty, list.
    if (stamp != user_words_stamp_) {
      std::unordered_map<std::string, std::string> words;
      if (const std::optional<std::string> text = store_read(*files_, *mirror_, path)) {
        if (auto list = read_user_words(*text); list.ok()) {
          for (UserWord& word : *list) {
            if (word.roman.empty() || word.text.empty()) continue;
            // For a repeated roman key the later entry wins.
            words.insert_or_assign(std::move(word.roman), std::move(word.text));
          }
        }
      }
      engine_->set_user_words(words);
      user_words_stamp_ = stamp;
    }
  }
  {
    const std::filesystem::path path = folder_ / kEnglishFile;
    const std::optional<Stamp> stamp = store_stamp(*files_, *mirror_, path);
    std::lock_guard lock(english_mutex_);
    if (stamp != english_stamp_) {
      std::vector<EnglishWord> edits;
      if (const std::optional<std::string> text = store_read(*files_, *mirror_, path)) {
        if (auto list = read_english_words(*text); list.ok()) edits = std::move(list).value();
      }
      engine_->set_english_edits(edits);
      english_stamp_ = stamp;
    }
  }
}

// Returns a copy, so a caller works with one consistent set even if reload replaces settings_
// meanwhile.
Settings Context::settings() const {
  std::lock_guard lock(settings_mutex_);
  return settings_;
}

void Context::record_typed(std::string_view text, std::string_view app_id,
                           std::string_view app_name) {
  {
    const Settings settings = this->settings();
    // Checked before the recorder sees the text, so text from an excluded application is not held
    // in memory as an open entry either.
    if (!settings.save_history || is_excluded_app(settings, app_id)) return;
  }
  std::optional<HistoryEntry> closed;
  {
    std::lock_guard lock(recorder_mutex_);
    // Text that closes the previous entry returns that entry, which is stored after the lock is
    // released so that database work does not hold up other recorder calls.
    closed = recorder_.typed(text, app_id, app_name, now());
  }
  store_entry(closed);
}

void Context::delete_typed_backward(std::string_view app_id) {
  std::lock_guard lock(recorder_mutex_);
  recorder_.delete_backward(app_id, now());
}

void Context::finish_recording() {
  std::optional<HistoryEntry> closed;
  {
    std::lock_guard lock(recorder_mutex_);
    closed = recorder_.finish();
  }
  store_entry(closed);
}

std::shared_ptr<HistoryStore> Context::history() const {
  std::lock_guard lock(history_mutex_);
  return history_;
}

// Opens outside the lock and swaps the pointer under it. On failure history_ stays as it was;
// callers still holding a replaced store keep it alive through their shared_ptr.
std::shared_ptr<HistoryStore> Context::open_history() {
  Result<std::unique_ptr<HistoryStore>> opened = HistoryStore::open(folder_ / kHistoryFile);
  if (!opened.ok()) return nullptr;
  std::shared_ptr<HistoryStore> store = std::move(opened).value();
  std::lock_guard lock(history_mutex_);
  history_ = store;
  return store;
}

void Context::store_entry(const std::optional<HistoryEntry>& entry) {
  if (!entry) return;
  // An entry closed by the next application's text was typed under the
  // settings of its time; the list may have excluded its application since.
  const Settings settings = this->settings();
  if (!settings.save_history || is_excluded_app(settings, entry->app_id)) return;
  // A store that never opened (the file busy past the time-out, a full
  // disk) or whose file was deleted is opened again, so that a process
  // that runs for days does not record into nothing.
  std::shared_ptr<HistoryStore> store = history();
  if (!store || store->moved()) store = open_history();
  // If opening fails again this entry is dropped, and the next one makes a new attempt.
  if (store) store->add(*entry);
}

void Context::tick() {
  bool idle = false;
  {
    std::lock_guard lock(recorder_mutex_);
    idle = recorder_.idle_at(now());
  }
  // finish_recording locks recorder_mutex_ itself, so the lock above has to be released first.
  if (idle) finish_recording();
}

void Context::flush() { writer_->flush(); }

void Context::prune_history() {
  const uint32_t days = settings().history_retention_days;
  const std::shared_ptr<HistoryStore> store = history();
  // Zero days means entries are kept without limit.
  if (days == 0 || !store) return;
  // 30 days gives a cutoff 2,592,000 seconds before now. The constant is a double because a 32-bit
  // product would wrap from 49,711 days on.
  store->delete_older_than(now() - days * 86400.0);
}

}  // namespace kiv::core
