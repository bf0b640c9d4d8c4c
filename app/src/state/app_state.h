// AppState: what every command of the settings window shares. Built once by
// the window's set-up (or by `kiv-app call`), registered with the
// Application and alive until the process ends.
//
// Threads: commands use it from the main thread, the task runtime and its
// blocking pool at once. The folders never change. Each built-once member
// has its own guard: the first user builds it, users that come meanwhile
// wait, and all then share the one value. The history store has its own
// lock. The clipboard lock is held for the whole of one clipboard operation.
//
// Adding a member for a family of commands: a OnceCell here when it is
// built on first use, with its builder in the family's own file (as the
// spell checker and the font catalogue are); a plain member when the
// composition root hands it in through AppServices.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>

#include "app/src/state/once_cell.h"
#include "core/src/base/result.h"
#include "core/src/history/history_store.h"
#include "core/src/platform/clock.h"
#include "core/src/platform/file_store.h"
#include "core/src/spell/spell_checker.h"
#include "core/src/suggest/engine.h"

namespace kiv::core {
class Clipboard;  // the clipboard commands' seam
}  // namespace kiv::core

namespace kiv::app {

class Account;        // the account commands' sign-in and profile
class BroadcastFeed;  // the announcement commands' feed
class FontCatalogue;  // the font commands' catalogue
class FontSystem;     // the font commands' copies, font table and notice
class Registry;        // the registry, for the mirror
struct SystemAccess;   // the system commands' Windows
class InstallRequester;  // the update commands' install request
class Updater;           // the update commands' check and download

// The suggestion engine of the commands: the built-in data, no picks file,
// so it never reflects or writes the user's picks and learned words.
std::shared_ptr<core::Engine> init_app_engine();

// What the composition root lends the state; everything it refers to
// outlives the state.
struct AppServices {
  Registry* registry = nullptr;  // the per-user registry, for the mirror
  std::shared_ptr<const core::FileStore> files;  // the real file system when empty
  const core::WallClock* wall_clock = nullptr;   // the system's when null
  std::function<std::shared_ptr<core::Engine>()> make_engine;  // init_app_engine when empty
  Account* account = nullptr;          // null: the account commands are not built in
  BroadcastFeed* broadcasts = nullptr;  // null: nor are the announcement commands
  SystemAccess* system = nullptr;       // null: nor are the system commands
  Updater* updater = nullptr;           // null: nor are the update commands
  InstallRequester* installs = nullptr;
  FontSystem* fonts = nullptr;          // null: nor are the font commands
};

class AppState {
 public:
  // `history` may be null: the store could not be opened.
  AppState(std::filesystem::path data_folder, std::filesystem::path fonts_folder,
           std::unique_ptr<core::HistoryStore> history, AppServices services);
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;
  ~AppState();

  const std::filesystem::path& data_folder() const { return data_folder_; }
  const std::filesystem::path& fonts_folder() const { return fonts_folder_; }
  // Null when history.sqlite could not be opened at start; stays so.
  core::HistoryStore* history_store() const { return history_.get(); }

  // The companion engine, built on first use.
  const std::shared_ptr<core::Engine>& engine();
  // Built on first use by the spelling commands.
  OnceCell<std::shared_ptr<core::SpellChecker>>& speller() { return speller_; }
  // Built on first use by the font commands (as a rule by the font thread).
  OnceCell<std::shared_ptr<FontCatalogue>>& catalogue() { return catalogue_; }

  // Held for the whole of one clipboard operation; the handle is made under
  // it on first use.
  std::mutex& clipboard_lock() { return clipboard_lock_; }
  std::shared_ptr<core::Clipboard>& clipboard() { return clipboard_; }

  // Where the user files are read and replaced.
  const std::shared_ptr<const core::FileStore>& files() const { return services_.files; }
  // Null when the program has no registry to mirror into.
  Registry* registry() const { return services_.registry; }
  Account* account() const { return services_.account; }
  BroadcastFeed* broadcasts() const { return services_.broadcasts; }
  SystemAccess* system() const { return services_.system; }
  Updater* updater() const { return services_.updater; }
  InstallRequester* installs() const { return services_.installs; }
  FontSystem* font_system() const { return services_.fonts; }
  std::chrono::system_clock::time_point now() const {
    return (services_.wall_clock ? *services_.wall_clock : system_wall_clock_).now();
  }

 private:
  const std::filesystem::path data_folder_;
  const std::filesystem::path fonts_folder_;
  const std::unique_ptr<core::HistoryStore> history_;
  AppServices services_;
  core::SystemWallClock system_wall_clock_;
  OnceCell<std::shared_ptr<core::Engine>> engine_;
  OnceCell<std::shared_ptr<core::SpellChecker>> speller_;
  OnceCell<std::shared_ptr<FontCatalogue>> catalogue_;
  std::mutex clipboard_lock_;
  std::shared_ptr<core::Clipboard> clipboard_;  // under clipboard_lock_
};

// Deletes the history entries that ended before now minus the retention
// stored in settings.json (read afresh), keeping one that ended exactly at
// the cut-off. Does nothing for a retention of 0 or without a store, and
// reports nothing.
void prune_history(AppState& state);

}  // namespace kiv::app
