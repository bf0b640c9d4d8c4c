// One dictation run by the worker program: started with the argument
// "record", its events read on a thread of their own and handed to the
// owner without waiting, "stop" sent when the user is done speaking, and
// the whole worker ended when the owner lets go.
//
// Threads: the owner (the text service on the host application's UI
// thread) makes every call. The reader thread belongs to the Worker: it
// reads the worker's output, sends each event on the channel and, when the
// output ends without a final event, adds the error
// "Dictation worker stopped unexpectedly". The two share only the channel.
// Releasing ends the worker's group, wakes and joins the reader, and drops
// what was not polled, so no process, thread or descriptor outlives it.
// Once the worker itself has exited, the next poll ends its group too: a
// process it left behind cannot hold the output open, so the reader sees
// the end (and adds the error above when no final event came).
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "core/src/base/result.h"
#include "dictation/src/channel.h"
#include "dictation/src/event.h"
#include "dictation/src/launcher.h"

namespace kiv::dictation {

inline constexpr std::string_view kWorkerUnavailable = "Dictation worker unavailable: ";
inline constexpr std::string_view kIsolationFailed = "Cannot create an isolated dictation worker job";
inline constexpr std::string_view kWorkerStopped = "Dictation worker stopped unexpectedly";
inline constexpr std::string_view kStopCommand = "stop\n";

// What the text service holds while a dictation runs: the real worker, or
// a scripted one in tests. Owned by one thread and used only there.
// Destroying it releases it.
class DictationWorker {
 public:
  virtual ~DictationWorker() = default;
  // Every event that has arrived, in order; never waits.
  virtual std::vector<Event> poll_events() = 0;
  // Asks the worker to stop recording and go on to the transcript. A
  // worker that has gone is no failure.
  virtual void send_stop() = 0;
  // Ends the worker at once, in whatever state; later calls do nothing.
  virtual void release() = 0;
};

class Worker final : public DictationWorker {
 public:
  // Starts reading `process`'s output at once.
  explicit Worker(std::unique_ptr<ChildProcess> process);
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;
  ~Worker() override;

  std::vector<Event> poll_events() override;
  void send_stop() override;
  void release() override;

  // Waits up to `limit` for events (for hosts that may block, such as
  // kivtool and tests); empty once the reader has ended and all was taken.
  std::vector<Event> wait_events(std::chrono::milliseconds limit);
  // True once the reader has ended; events it sent may still wait to be polled.
  bool reader_finished() const { return events_.sender_gone(); }

 private:
  void end_group_once_exited();

  std::unique_ptr<ChildProcess> process_;
  bool group_ended_ = false;
  Channel<Event>::Receiver events_;
  std::thread reader_;
};

// Starts `program` with the argument "record", its input and output piped
// and its errors discarded. A failure's detail is the text to show as the
// dictation's state: "Dictation worker unavailable: " and the system's
// text, or "Cannot create an isolated dictation worker job" (the started
// worker has then been ended).
core::Result<std::unique_ptr<Worker>> spawn_worker(WorkerLauncher& launcher,
                                                   const std::filesystem::path& program);

// The reader thread's work, on any byte source: reads event lines until the
// output ends, fails, turns out not to be UTF-8 or holds an endless line,
// then sends the error above unless a final event was sent. Stops at once,
// silently, when a send finds the receiver gone. Never throws.
void read_events(ByteSource& source, Channel<Event>::Sender& events) noexcept;

}  // namespace kiv::dictation
