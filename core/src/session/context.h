// The engine context: binds the typing engine to one user folder. It owns
// the suggestion engine, the settings now in force with the change stamps of
// the three files the companion program writes (settings.json,
// user-dictionary.json, english-words.json), the typing statistics, the
// typing recorder and the history store, and decides when those files are
// read again: when it is built and at every reload (the session reloads at
// the first key of every word). It has no timer; its only thread is the
// folder's writer (below).
//
// The files the engine writes at every committed word (stats.json,
// selections.json, learned.json) are saved by the folder's writer thread
// (platform/folder_writer.h), under the lock between processes over the
// folder, so no keystroke waits for the disk and processes typing into one
// folder lose nothing. Hosts call flush() when the keyboard is deactivated,
// before they let go of the context and at exit; the context also writes
// what waits when its last holder lets it go.
//
// Shared by its sessions (std::shared_ptr); the text service builds one per
// process on its warm-up thread and then uses it on the host's UI thread. A
// host of the C interface may call any operation from any thread. Six locks
// (settings with its stamp, user-words stamp, English-words stamp,
// statistics, recorder, the history store's handle); no operation holds two
// of them at once, and a context lock is always taken before any engine
// lock.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/src/base/result.h"
#include "core/src/history/history_store.h"
#include "core/src/history/recorder.h"
#include "core/src/platform/clock.h"
#include "core/src/platform/file_store.h"
#include "core/src/platform/folder_writer.h"
#include "core/src/platform/registry_mirror.h"
#include "core/src/records/settings.h"
#include "core/src/session/stats.h"
#include "core/src/suggest/engine.h"
#include "core/src/suggest/engine_data.h"

namespace kiv::core {

inline constexpr double kRecorderIdleLimit = 60.0;
inline constexpr int64_t kSeedEntryLimit = 20000;

struct ContextOptions {
  // The user folder; user_folder() when none is given.
  std::optional<std::filesystem::path> folder;
  // Where the three mirrored files are read; the real file system and the
  // per-user registry when left empty.
  std::shared_ptr<const FileStore> files;
  std::shared_ptr<const RegistryMirror> mirror;
  // The wall clock of the history, the statistics' dates and the learning
  // report; the system's when left empty.
  std::shared_ptr<const WallClock> clock;
  // Saves the folder's statistics, picks and learned words; a writer thread
  // over the system's folder lock when left empty.
  std::shared_ptr<FolderWriter> writer;
};

// ASCII case-insensitive and of the same length; an empty list excludes
// nothing.
bool is_excluded_app(const Settings& settings, std::string_view app_id);

class Context {
 public:
  // Builds the engine from `data`, opens the history, reads the statistics
  // and the user files, prunes old history and seeds the learned words from
  // the history once. Fails only when the engine's built-in data does not
  // read.
  static Result<std::shared_ptr<Context>> create(const EngineData& data,
                                                 ContextOptions options = {});

  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  // Reads again whichever of the three user files changed. A settings.json
  // that exists but does not read leaves the last settings that read in
  // force, or closed_settings() before any did, until it reads again; only
  // a missing file gives the defaults.
  void reload();
  Settings settings() const;

  // Text typed into an application, for the history (unless history is off
  // or the application is excluded).
  void record_typed(std::string_view text, std::string_view app_id, std::string_view app_name);
  // Backspace outside a composition: the pending text of this application
  // loses its last character.
  void delete_typed_backward(std::string_view app_id);
  // Closes the typing entry.
  void finish_recording();
  // Closes the entry when the idle limit passed since its last keystroke.
  void tick();
  // Deletes entries older than the retention setting.
  void prune_history();
  // Waits until the statistics, picks and learned words of every commit so
  // far are written (or their write failed). Never call it from a save.
  void flush();

  const std::filesystem::path& folder() const { return folder_; }
  const std::shared_ptr<Engine>& engine() const { return engine_; }
  TypingStats& stats() { return stats_; }
  // None while history.sqlite cannot be opened; a failed or lost store
  // (its file deleted) is opened again at the next entry.
  std::shared_ptr<HistoryStore> history() const;
  // Unix seconds now, by the context's clock.
  double now() const { return unix_seconds(clock_->now()); }

 private:
  Context(std::filesystem::path folder, std::shared_ptr<Engine> engine, ContextOptions options);
  // Stores a closed entry unless history is off or its application is
  // excluded now.
  void store_entry(const std::optional<HistoryEntry>& entry);
  // Opens history.sqlite, and keeps the store when it opened.
  std::shared_ptr<HistoryStore> open_history();

  const std::filesystem::path folder_;
  const std::shared_ptr<Engine> engine_;
  const std::shared_ptr<const FileStore> files_;
  const std::shared_ptr<const RegistryMirror> mirror_;
  const std::shared_ptr<const WallClock> clock_;
  const std::shared_ptr<FolderWriter> writer_;
  mutable std::mutex history_mutex_;  // history_ itself; the store locks itself
  std::shared_ptr<HistoryStore> history_;
  TypingStats stats_;

  mutable std::mutex settings_mutex_;
  Settings settings_;
  std::optional<Stamp> settings_stamp_;
  // The settings of the last reading of settings.json that read; they stay
  // in force while the file exists but does not read (else closed_settings()).
  std::optional<Settings> last_good_settings_;

  std::mutex user_words_mutex_;
  std::optional<Stamp> user_words_stamp_;

  std::mutex english_mutex_;
  std::optional<Stamp> english_stamp_;

  std::mutex recorder_mutex_;
  Recorder recorder_{kRecorderIdleLimit};
};

}  // namespace kiv::core
