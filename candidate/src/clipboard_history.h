// The texts of the system's clipboard history for the extras panel's
// Clipboard tab: one record per process in one of four states (not loaded,
// loading, unavailable, a list of at most 20 non-blank texts), filled by a
// reader thread that walks the history through a ClipboardHistorySource
// (the Windows Runtime in win32/, a file of the user folder on Linux, fakes
// in tests) and tells the panel through a callback (a posted message).
//
// Threads: the UI threads start reads and take snapshots; each read runs on
// a thread of its own, and the last one to finish wins. The record's mutex
// is held only to change or copy the state, never while a source waits.
// Owned by the library's composition root; outlives every reader (a reader
// thread holds the record through a shared reference).
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/src/platform/clock.h"

namespace kiv::candidate {

inline constexpr size_t kClipboardTexts = 20;

// All that one read may wait on the system, whose calls answer later (the
// Windows Runtime's): past it the read fails, so a history service that
// never answers cannot hold the reader thread, and the tab, for ever.
inline constexpr std::chrono::milliseconds kClipboardReadLimit{5000};
// How often a waiting read looks at its call again.
inline constexpr std::chrono::milliseconds kClipboardPollStep{2};

// A call of the system that answers later, as a waiting read sees it.
enum class CallState { kRunning, kDone, kFailed };

// Looks at `poll` every kClipboardPollStep on `clock` until the call is no
// longer running or `deadline` has come: the last state, kRunning when the
// time ran out (the caller then cancels the call).

// What the panel reads: "loading" also stands for "not loaded".
struct ClipboardSnapshot {
  enum class State { kLoading, kUnavailable, kList } state = State::kLoading;
  std::vector<std::string> texts;
  bool operator==(const ClipboardSnapshot&) const = default;
};

// The history as one reader thread walks it: made on that thread for one
// read (it may set the thread up for the system's calls and undo that when
// it goes), used there only.
class ClipboardHistorySource {
 public:
  enum class Open { kOff, kFailed, kOpen };
  struct Item {
    enum class Kind { kText, kOther, kFailed } kind = Kind::kOther;
    std::string text;  // UTF-8
  };
  virtual ~ClipboardHistorySource() = default;
  // Off: the user turned the history off. Failed: it could not be read.
  virtual Open open() = 0;
  virtual size_t item_count() = 0;
  // The text of item `index`, fetched only when asked for.
  virtual Item item(size_t index) = 0;
};
using MakeClipboardSource = std::function<std::unique_ptr<ClipboardHistorySource>()>;

CallState wait_for_call(const core::MonotonicClock& clock, core::MonotonicTime deadline,
                        const std::function<CallState()>& poll);

// The first 20 items holding a text with something other than white space,
// in the source's order; none when the history is off or any read fails.
std::optional<std::vector<std::string>> read_clipboard_texts(ClipboardHistorySource& source);

class ClipboardHistory : public std::enable_shared_from_this<ClipboardHistory> {
 public:
  using StartThread = std::function<bool(std::function<void()>)>;
  // `start_thread` empty: std::thread.
  explicit ClipboardHistory(MakeClipboardSource make_source, StartThread start_thread = {});

  // Marks the history loading when it was never read, then reads it on a
  // new thread; `done` is called on that thread afterwards. When no thread
  // can start, the history is unavailable.
  void start_read(std::function<void()> done);
  ClipboardSnapshot snapshot() const;
  // The body of a reader thread.
  void read(const std::function<void()>& done);

 private:
  enum class State { kNotLoaded, kLoading, kUnavailable, kList };
  void finish(std::optional<std::vector<std::string>> texts);

  MakeClipboardSource make_source_;
  StartThread start_thread_;
  mutable std::mutex mutex_;
  State state_ = State::kNotLoaded;
  std::vector<std::string> texts_;
};

}  // namespace kiv::candidate
