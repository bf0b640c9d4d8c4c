// Writes the user files of one folder off the typing thread.
//
// Each store of a file (remembered picks, learned words, typing statistics)
// adds its save: a function that takes the store's latest state, reads the
// file, merges and replaces it through a temporary sibling. After every
// change (a committed word) the store calls Slot::changed(), which marks the
// file and wakes the writer and never waits for the disk. The writer takes
// the folder lock (folder_lock.h), runs the save of every marked file, gives
// the lock up and goes round again. A file marked again while its save runs
// is saved once more afterwards, so words that come faster than the disk
// are written together, and each change reaches the disk as soon as the
// writer is free: a crash loses at most the words of the last moment.
//
// flush() waits until every change made before the call is written (or its
// save was tried and failed). Hosts call it when the keyboard is
// deactivated, before they let go of their engine and at exit; the context
// and the session offer it as flush(). A store going away (its Slot
// destroyed) writes what waits for it; the writer's last holder going away
// ends its thread after writing what waits.
//
// Threads: changed() and flush() from any thread. The saves run one at a
// time on the writer's own thread, or, for a writer made with Start::kByHand
// (tests, which so decide when the writer runs), on the thread that calls
// run_waiting() or flush(). The marks are under one mutex, never held while
// a save runs. Lock order: the folder lock, then a store's own lock (taken
// by its save only to copy its state, so typing never waits for a save).
// Shared (std::shared_ptr) by whoever made it and the Slots of its stores.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "core/src/platform/folder_lock.h"

namespace kiv::core {

class FolderWriter {
 public:
  // A file's read-merge-replace; it reports nothing and must not throw.
  using Save = std::function<void()>;
  enum class Start { kThread, kByHand };

  explicit FolderWriter(std::unique_ptr<FolderLock> lock, Start start = Start::kThread);
  ~FolderWriter();
  FolderWriter(const FolderWriter&) = delete;
  FolderWriter& operator=(const FolderWriter&) = delete;

  // A store's place in the writer; move-only. Destroying it runs the save
  // once more when the file is marked, then takes the file off: it must go
  // before the state its save reads.
  class Slot {
   public:
    Slot() = default;
    Slot(std::shared_ptr<FolderWriter> writer, size_t id) : writer_(std::move(writer)), id_(id) {}
    Slot(Slot&& other) noexcept { *this = std::move(other); }
    Slot& operator=(Slot&& other) noexcept;
    ~Slot();

    explicit operator bool() const { return writer_ != nullptr; }
    // The file changed: marks it and wakes the writer.
    void changed() const;
    // Waits until every change of the folder so far is written.
    void flush() const;

   private:
    std::shared_ptr<FolderWriter> writer_;
    size_t id_ = 0;
  };

  // Adds a file to the writer.
  static Slot add(const std::shared_ptr<FolderWriter>& writer, Save save);

  void changed(size_t id);
  void flush();
  // A writer started by hand: runs the saves of the files marked so far on
  // this thread; gives how many ran. A thread's writer just waits for them.
  size_t run_waiting();

  // Rounds that ran at least one save, for tests.
  uint64_t rounds() const;

 private:
  struct File {
    Save save;
    bool marked = false;
  };
  void remove(size_t id);
  size_t run_round();
  void thread_main();

  std::unique_ptr<FolderLock> lock_;
  const Start start_;

  mutable std::mutex mutex_;  // the fields below
  std::condition_variable wake_;
  std::condition_variable done_;
  std::map<size_t, File> files_;
  size_t next_id_ = 0;
  uint64_t marked_ = 0;   // marks so far
  uint64_t taken_ = 0;    // marks a round has taken
  uint64_t written_ = 0;  // marks whose saves have run
  uint64_t rounds_ = 0;
  bool stopping_ = false;

  // One round (or removal) at a time, whichever thread runs it; taken
  // before mutex_, never after.
  std::mutex round_mutex_;
  std::thread thread_;
};

// A writer with its own thread over the system's lock of `folder`.
std::shared_ptr<FolderWriter> folder_writer(std::filesystem::path folder);

}  // namespace kiv::core
