/*
 * Turns a launched process into a stream of events. A reader thread parses the output line by line
 * and sends events into a channel, while the owner's polls take them from the other end. The
 * process object is shared with that thread by plain pointer, so release() must stop and join the
 * reader before freeing it.
 */
#include "dictation/src/worker.h"

#include <exception>
#include <utility>

#include "dictation/src/line_reader.h"

namespace kiv::dictation {

void read_events(ByteSource& source, Channel<Event>::Sender& events) noexcept {
  bool final_sent = false;
  try {
    LineReader lines(source);
    while (std::optional<std::string_view> line = lines.next()) {
      core::Result<Event> event = parse_event(*line);
      if (!event) continue;
      // Asked before the event is moved away by the send. Reading goes on after a final event
      // until the output ends.
      const bool final = is_final(*event);
      if (!events.send(std::move(*event))) return;
      final_sent = final_sent || final;
    }
  } catch (...) {
    // A failure inside the reader (memory) ends it like a read failure.
  }
  if (final_sent) return;
  // Building or sending the error can throw, and an exception leaving a noexcept function would
  // end the program.
  try {
    events.send(ErrorEvent{std::string(kWorkerStopped)});
  } catch (...) {
  }
}

Worker::Worker(std::unique_ptr<ChildProcess> process) : process_(std::move(process)) {
  auto [sender, receiver] = Channel<Event>::make();
  events_ = std::move(receiver);
  reader_ = std::thread([source = process_.get(), out = std::move(sender)]() mutable {
    read_events(*source, out);
    out.close();
  });
}

Worker::~Worker() { release(); }

void Worker::end_group_once_exited() {
  // The process object stays after its group has ended, as the reader may still be draining the
  // pipe; the flag keeps later polls from ending it again.
  if (!process_ || group_ended_ || !process_->has_exited()) return;
  // What it wrote stays in the pipe for the reader; only the writers go.
  process_->end();
  group_ended_ = true;
}

std::vector<Event> Worker::poll_events() {
  end_group_once_exited();
  return events_.take_all();
}

std::vector<Event> Worker::wait_events(std::chrono::milliseconds limit) {
  end_group_once_exited();
  return events_.wait_take_all(limit);
}

void Worker::send_stop() {
  if (process_) (void)process_->write_input(kStopCommand);
}

void Worker::release() {
  if (!process_) return;
  // The order matters: ending closes the writers, closing the channel makes further sends fail,
  // cancelling wakes a blocked read. The join can then finish, and the process is freed last
  // because the reader uses it.
  process_->end();
  events_.close();
  process_->cancel_read();
  if (reader_.joinable()) reader_.join();
  process_.reset();
}

core::Result<std::unique_ptr<Worker>> spawn_worker(WorkerLauncher& launcher,
                                                   const std::filesystem::path& program) {
  LaunchSpec spec;
  spec.program = program;
  spec.args = {"record"};
  spec.input = InputMode::kPipe;
  WorkerLauncher::Launched launched = launcher.launch(spec);
  if (auto* failure = std::get_if<LaunchFailure>(&launched)) {
    // An isolation failure has a fixed text, without the system's message.
    if (failure->stage == LaunchFailure::Stage::kIsolate) return core::Error::io(std::string(kIsolationFailed));
    return core::Error::io(std::string(kWorkerUnavailable) + failure->os_text);
  }
  try {
    return std::make_unique<Worker>(std::get<std::unique_ptr<ChildProcess>>(std::move(launched)));
  } catch (const std::exception& e) {
    // No reader thread: the process, already owned, has been ended.
    return core::Error::io(std::string(kWorkerUnavailable) + e.what());
  }
}

}  // namespace kiv::dictation
