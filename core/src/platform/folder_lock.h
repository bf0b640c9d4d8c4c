// The lock between processes over the user files of one folder. Every
// process that loads the engine (each application the user types in) keeps
// its own counts of the same stats.json, selections.json and learned.json,
// and merges them into the file by reading it, adding what it made since its
// last save and replacing it. Two such merges must never start from the same
// old file, or one of them is lost: each runs while its process holds this
// lock.
//
// It is an advisory lock on the file "user-files.lock" in the folder, which
// holds nothing: flock on Linux, the system's file lock (LockFileEx) on
// Windows (win32/folder_lock_win32.cc). Every lock() opens the file anew, so
// two engines of one process contend as two processes do, and a folder
// removed and made again gets a new lock file that everyone opens. The
// system drops the lock of a process that dies, so a crash never blocks
// the others.
//
// A FolderLock is used by one thread at a time (its folder's writer); lock()
// blocks until the lock is held.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "core/src/base/result.h"

namespace kiv::core {

inline constexpr std::string_view kFolderLockFile = "user-files.lock";

class FolderLock {
 public:
  virtual ~FolderLock() = default;
  // Waits until this process holds the lock. Fails, holding nothing, when
  // the lock file cannot be made or opened (a folder that cannot be created,
  // a read-only or sandboxed folder); the caller then writes without it.
  [[nodiscard]] virtual Status lock() = 0;
  // Gives up the lock lock() took.
  virtual void unlock() = 0;
};

// The system's lock on "user-files.lock" in `folder`; the folder is created
// when missing.
std::unique_ptr<FolderLock> system_folder_lock(std::filesystem::path folder);

// The system's lock of a folder held for one scope, around a read, change
// and replace of one of its files by a program that keeps no writer of its
// own (the companion's commands). When the lock cannot be had (a folder
// that cannot be made or written), the scope runs without it, as the
// writer's saves do, and the save that follows says what is wrong.
class HeldFolderLock {
 public:
  explicit HeldFolderLock(std::filesystem::path folder)
      : lock_(system_folder_lock(std::move(folder))), held_(lock_->lock().ok()) {}
  ~HeldFolderLock() {
    if (held_) lock_->unlock();
  }
  HeldFolderLock(const HeldFolderLock&) = delete;
  HeldFolderLock& operator=(const HeldFolderLock&) = delete;

  bool held() const { return held_; }

 private:
  std::unique_ptr<FolderLock> lock_;
  bool held_;
};

}  // namespace kiv::core
