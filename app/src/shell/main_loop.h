// The event loop of a host shell: the queue of work for the main thread
// (delivered page calls and work other threads post), run one item at a
// time in the order it arrives, and the count of calls not answered yet.
//
// The loop ends when exit() gives it a code, or once its input has ended
// (end_input) and every started call has answered. Any thread may post,
// exit, end the input and count calls; run() is the main thread's. Held by
// shared_ptr: responders that answer late keep it alive.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

namespace kiv::app {

class MainLoop {
 public:
  void post(std::function<void()> work);
  // The first code stays.
  void exit(int code);
  void end_input();
  bool input_ended();

  // Around every delivered call: started before delivery, answered from the
  // responder.
  void call_started();
  void call_answered();

  // Runs the queue until the loop ends; gives the exit status (0 when the
  // input ended).
  int run();
  // Drops the work still queued, outside the lock, once run() has ended.
  void discard_pending();

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> work_;
  bool input_ended_ = false;
  std::optional<int> exit_code_;
  int in_flight_ = 0;
};

}  // namespace kiv::app
