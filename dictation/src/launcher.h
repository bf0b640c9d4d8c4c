// What the dictation client needs of the operating system to run the worker
// program: start it with an argument vector (never through a shell, so no
// argument can change what runs) and its standard streams connected as
// asked, inside a group (a process group on Linux, a kill-on-close job on
// Windows) that ending it takes down whole, every process the worker
// started included.
//
// The text service starts one worker per dictation ("record"); the companion
// program starts it to list, download and import speech models. One
// launcher serves any number of workers; it keeps no state. Each worker is
// a group of core's process runner (core/src/platform/process_runner.h).
#pragma once

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/src/platform/process_runner.h"
#include "dictation/src/line_reader.h"

namespace kiv::dictation {

enum class InputMode { kPipe, kNull };

// Standard output is always a pipe and standard error always discarded
// (read by nobody, it could only fill and stall the worker).
struct LaunchSpec {
  std::filesystem::path program;
  std::vector<std::string> args;  // after the program itself
  InputMode input = InputMode::kPipe;
};

// One started worker. It runs in the starting process's folder and
// environment, with no console window. read() belongs to one thread (the
// reader), cancel_read() to any, every other call to the owner's thread.
// Destroying it ends the worker as end() does.
class ChildProcess : public ByteSource {
 public:
  // Wakes a read blocked on the output, which then reports the end; any
  // thread. Later reads report the end too. A process that escaped the
  // group could otherwise hold the pipe open for ever.
  virtual void cancel_read() = 0;
  // Writes all of `bytes` to the worker's standard input, through
  // interrupted and partial writes. False when the worker no longer reads
  // it (or the input is no pipe); never raises a signal.
  virtual bool write_input(std::string_view bytes) = 0;
  virtual void close_input() = 0;
  // Waits for the worker to exit by itself: its exit code, or the
  // operating system's error text.
  virtual std::variant<int, std::string> wait() = 0;
  // Whether the worker itself has exited; never waits. What it started may
  // still run and hold its output open.
  virtual bool has_exited() = 0;
  // Ends the worker and everything in its group at once, waits until it is
  // gone and closes its input. Safe to call again.
  virtual void end() = 0;
};

struct LaunchFailure {
  enum class Stage {
    kStart,    // the program could not be started
    kIsolate,  // it started, but could not be put in a group of its own (it was ended)
  };
  Stage stage = Stage::kStart;
  std::string os_text;  // "No such file or directory (os error 2)"
};

class WorkerLauncher {
 public:
  virtual ~WorkerLauncher() = default;
  using Launched = std::variant<std::unique_ptr<ChildProcess>, LaunchFailure>;
  [[nodiscard]] virtual Launched launch(const LaunchSpec& spec) = 0;
};

// The launcher whose workers `runner` starts, and the one of this
// platform's runner.
std::unique_ptr<WorkerLauncher> make_launcher(std::unique_ptr<core::ProcessRunner> runner);
std::unique_ptr<WorkerLauncher> make_system_launcher();

}  // namespace kiv::dictation
