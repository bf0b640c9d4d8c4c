// The program's events on their way to the page: every open event stream
// (one per page that listens) gets each event emitted while it is open, in
// order, written as a server-sent event ("event: NAME", one "data:" line
// per line of the payload, a blank line). Events emitted while no stream is
// open are dropped.
//
// Threads: emit() from any thread; each stream is read by the thread that
// serves it. close() ends every stream, at shutdown. Owned by the bridge;
// streams hold their own share.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kiv::app {

// One event in server-sent-events form.
std::string format_server_event(std::string_view name, std::string_view payload);

class EventHub {
 public:
  class Stream {
   public:
    enum class Next { kText, kIdle, kClosed };
    // Waits up to `limit` for the next text: the events queued since the
    // last call, joined (kText, in `out`); nothing in time (kIdle); or the
    // end of the stream (kClosed).
    Next next(std::chrono::milliseconds limit, std::string& out);

   private:
    friend class EventHub;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::string> queue_;
    bool closed_ = false;
  };

  // A stream that gets an event too many behind is closed: the page's
  // stream then reconnects.
  static constexpr size_t kMaxQueued = 1000;

  std::shared_ptr<Stream> open();
  // Forgets a stream its reader has finished with.
  void release(const std::shared_ptr<Stream>& stream);
  void emit(std::string_view name, std::string_view payload);
  void close();
  size_t open_streams();

 private:
  static void end(Stream& stream);

  std::mutex mutex_;
  std::vector<std::shared_ptr<Stream>> streams_;
  bool closed_ = false;
};

}  // namespace kiv::app
