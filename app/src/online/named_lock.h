// Cross-process named locks: the processes of one user (settings window,
// tray updater, elevated install step) serialise the update and
// announcement work that touches shared files, one lock per scope.
//
// Scopes in use: "Download" (30 s wait), "InstallRequest" (one try),
// "BroadcastFetch" (one try), "BroadcastState" (1 or 2 s) and the
// machine-wide "Install" (one try). The only nesting is "BroadcastFetch"
// held while "BroadcastState" is taken.
//
// A lock belongs to the thread that took it and is released on that thread
// when its NamedLock goes out of scope, on every path.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/src/platform/clock.h"
#include "core/src/platform/user_folder.h"

namespace kiv::app {

inline constexpr std::string_view kLockOpenFailed =
    "Another Kiv update owns this operation, or Windows denied access.";
inline constexpr std::string_view kLockBusy =
    "Another Kiv update is busy. Please try again shortly.";

// "Global\KivKeyboardInstall-machine" for the scope "Install" exactly; for
// every other scope "Local\KivKeyboard" + scope + "-" + the SHA-256 hex of
// the data folder's path as UTF-8, unchanged (no case folding).
std::string mutex_name(std::string_view scope, std::string_view data_folder_utf8);

// The path as UTF-8, with what is not valid Unicode replaced by U+FFFD.
std::string path_text(const std::filesystem::path& path);

// A held lock. Move-only; releases when destroyed or on release().
class NamedLock {
 public:
  // What the platform holds; its destructor gives the lock up.
  class Holder {
   public:
    virtual ~Holder() = default;
  };

  explicit NamedLock(std::unique_ptr<Holder> holder) : holder_(std::move(holder)) {}
  NamedLock(NamedLock&&) noexcept = default;
  NamedLock& operator=(NamedLock&&) noexcept = default;

  void release() { holder_.reset(); }

 private:
  std::unique_ptr<Holder> holder_;
};

// A held lock, or the message that says why there is none.
class [[nodiscard]] LockResult {
 public:
  LockResult(NamedLock lock) : lock_(std::move(lock)) {}  // NOLINT
  static LockResult failed(std::string_view message) { return LockResult(std::string(message)); }

  bool held() const { return lock_.has_value(); }
  explicit operator bool() const { return held(); }
  const std::string& message() const { return message_; }
  // Gives up the lock early; destruction does the same.
  void release() { lock_.reset(); }

 private:
  explicit LockResult(std::string message) : message_(std::move(message)) {}
  std::optional<NamedLock> lock_;
  std::string message_;
};

// The seam. Implementations are safe on any thread.
class NamedLocks {
 public:
  virtual ~NamedLocks() = default;
  // Waits at most `wait_ms` (0: one try). The failure is kLockOpenFailed
  // when the lock cannot be opened, else kLockBusy.
  virtual LockResult acquire(std::string_view scope, uint32_t wait_ms) = 0;
};

// This platform's locks: lock files under flock in the user's runtime and
// temporary folders on Linux (flock_named_locks.cc), named mutexes on
// Windows (win32/mutex_named_locks.cc), which need neither the environment
// nor the clock.
std::unique_ptr<NamedLocks> system_named_locks(const core::EnvLookup& env, const std::filesystem::path& data_folder,
                                               const core::MonotonicClock& clock);

}  // namespace kiv::app
