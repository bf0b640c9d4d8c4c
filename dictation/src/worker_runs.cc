/*
 * Runs the worker program without input and reads its output on the calling thread. The catalog
 * run gathers everything under a time limit, kept by a second thread that cancels the read. The
 * model job has no limit: it passes each event on as it arrives and then returns the exit code.
 * Once started, the process is ended before either returns.
 */
#include "dictation/src/worker_runs.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "dictation/src/line_reader.h"
#include "dictation/src/worker.h"

namespace kiv::dictation {

namespace {

using Launched = WorkerLauncher::Launched;

std::string failure_text(const LaunchFailure& failure) {
  return failure.stage == LaunchFailure::Stage::kIsolate ? std::string(kIsolationFailed)
                                                         : failure.os_text;
}

// Cancels the worker's output after `limit` unless disarmed first.
class Watchdog {
 public:
  Watchdog(ChildProcess& process, std::chrono::milliseconds limit)
      : thread_([this, &process, limit] {
          std::unique_lock lock(mutex_);
          // False means that the limit passed without a disarm. The predicate also catches a
          // disarm made before this thread began to wait.
          if (!done_.wait_for(lock, limit, [this] { return disarmed_; })) {
            fired_ = true;
            // The process must outlive this thread; disarm() joins it, which the destructor
            // ensures on every way out.
            process.cancel_read();
          }
        }) {}
  ~Watchdog() { disarm(); }
  // True when the limit had passed.
  bool disarm() {
    {
      std::lock_guard lock(mutex_);
      disarmed_ = true;
    }
    done_.notify_one();
    if (thread_.joinable()) thread_.join();
    // Read without the lock, since the join has ended the sole writer. A second call, such as the
    // destructor's, skips the join and gives the same answer.
    return fired_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool disarmed_ = false;
  bool fired_ = false;
  // Declared last because it starts during construction and uses the members above at once.
  std::thread thread_;
};

}  // namespace

core::Result<std::string> run_catalog(WorkerLauncher& launcher,
                                      const std::filesystem::path& program,
                                      std::chrono::milliseconds limit) {
  Launched launched = launcher.launch({program, {"catalog"}, InputMode::kNull});
  if (auto* failure = std::get_if<LaunchFailure>(&launched)) {
    if (failure->stage == LaunchFailure::Stage::kIsolate) return core::Error::io(failure_text(*failure));
    return core::Error::io(std::string(kWorkerUnavailable) + failure->os_text);
  }
  // The variant still owns the process, so launched must stay in place while this reference is
  // used.
  ChildProcess& process = *std::get<std::unique_ptr<ChildProcess>>(launched);
  std::string output;
  bool timed_out = false;
  {
    Watchdog watchdog(process, limit);
    char buffer[LineReader::kReadSize];
    for (;;) {
      const ReadChunk chunk = process.read(buffer);
      if (chunk.kind != ReadChunk::Kind::kData) break;
      output.append(buffer, chunk.size);
    }
    // Decides before the output is used: a cancelled read also looks like an end, so partial
    // output could pass for a whole catalog.
    timed_out = watchdog.disarm();
  }
  if (timed_out) {
    process.end();
    return core::Error::io(std::string(kWorkerUnavailable) + "it did not answer in time");
  }
  // The catalog is complete once the output has ended; the exit code says
  // nothing more. Ending the group also takes any process left behind.
  process.end();
  return output;
}

core::Result<int> run_model_job(WorkerLauncher& launcher, const std::filesystem::path& program,
                                std::vector<std::string> args,
                                const std::function<void(const Event&)>& on_event) {
  Launched launched = launcher.launch({program, std::move(args), InputMode::kNull});
  if (auto* failure = std::get_if<LaunchFailure>(&launched)) return core::Error::io(failure_text(*failure));
  ChildProcess& process = *std::get<std::unique_ptr<ChildProcess>>(launched);
  LineReader lines(process);
  while (std::optional<std::string_view> line = lines.next()) {
    // Lines that do not parse are skipped. The callback runs on this thread, so the next line
    // waits until it returns.
    if (core::Result<Event> event = parse_event(*line)) on_event(*event);
  }
  // Waits before ending: the worker may close its output a little before it exits, and end() would
  // then kill it and spoil the exit code.
  std::variant<int, std::string> exit = process.wait();
  process.end();
  if (auto* text = std::get_if<std::string>(&exit)) return core::Error::io(std::move(*text));
  // A nonzero code is returned as a value too; an error means that the launch or the wait failed.
  return std::get<int>(exit);
}

}  // namespace kiv::dictation
