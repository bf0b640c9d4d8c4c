// Starting other programs, the one way every part of the system does it:
// an argument vector, never a shell, so that no argument can change what
// runs. Three ways to start, for the three things callers want:
//   start_detached  start and leave running: the companion program from the
//                   text service, a tool's window, the default handler of an
//                   address, the browser;
//   run             start, capture what it writes, wait for its end within a
//                   time limit: the system tools whose output the probes
//                   parse, the desktop helpers;
//   start_group     start with pipes to its standard input and output, in a
//                   group that ending takes down whole: the dictation worker
//                   and every process it starts.
// Every program runs in the starter's folder and environment (with the
// entries given laid over it).
//
// system_process_runner() is this platform's: posix_spawn, and fork and exec
// for a group, on POSIX (process_runner_posix.cc); CreateProcessW, and a job
// object for a group, on Windows (win32/process_runner_win32.cc), where the
// arguments travel as one command line quoted by windows_command_line
// (command_line.h). FakeProcessRunner (core/src/testing) is the scriptable
// fake. A runner keeps no state: any thread may use it, and one serves any
// number of programs.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kiv::core {

struct ProcessStart {
  std::filesystem::path program{};
  std::vector<std::string> args{};  // after the program itself
  // Looks a bare program name up in PATH (on Windows, the system's own
  // search). Off, the program is taken as given: the system tools, some of
  // which run elevated, are never found by a search.
  bool search_path = false;
  // "NAME=value" entries laid over this process's environment: the first
  // of two entries of one name wins.
  std::vector<std::string> environment{};
  // Away from the user: no console window on Windows; on POSIX a detached
  // start's standard streams are /dev/null instead of this process's.
  bool hidden = false;
  // POSIX, start_detached: the program leads a process group of its own, so
  // that a signal to the group reaches all it starts (the browser's). A
  // group start always has one.
  bool own_process_group = false;
};

// Why a program did not start.
struct StartFailure {
  enum class Stage {
    kStart,    // the program could not be started
    kIsolate,  // it started but could not be put in a group of its own (it was ended)
  };
  Stage stage = Stage::kStart;
  int code = 0;      // errno on POSIX, GetLastError() on Windows
  std::string text{};  // "No such file or directory (os error 2)"
};

// A started program, or why it did not start.
template <class T>
using Started = std::variant<T, StartFailure>;

using ProcessId = std::int64_t;
// Told the exit status of a detached program once it has ended, on a thread
// of the runner's own.
using ExitWatch = std::function<void(int exit_status)>;

struct RunOptions {
  bool capture_output = false;
  bool capture_errors = false;
  // Past it the program is killed and the run reports it.
  std::optional<std::chrono::milliseconds> time_limit{};
};

// How one waited-for run ended.
struct ProcessRun {
  // Its exit code; on POSIX 128 + the signal that ended it; -1 when it
  // could not be waited for.
  int exit_status = -1;
  bool timed_out = false;  // killed at the time limit
  std::string output{};    // standard output, when captured
  std::string errors{};    // standard error, when captured
};

// What one read of a group's output gave.
struct PipeRead {
  enum class Kind { kData, kEnd, kFailed };
  Kind kind = Kind::kEnd;
  std::size_t size = 0;  // bytes placed in the buffer, for kData (never 0)
};

enum class GroupInput { kPipe, kNull };

// A program started in a group of its own (a process group on POSIX, a
// kill-on-close job on Windows), its output a pipe and its errors
// discarded (read by nobody, they could only fill and stall it). On Linux
// its first process is also killed when the thread that started it ends.
// read_output() belongs to one thread (the reader), cancel_read() to any,
// every other call to the owner's thread. Destroying it ends the group as
// end() does.
class ProcessGroup {
 public:
  virtual ~ProcessGroup() = default;
  virtual PipeRead read_output(std::span<char> buffer) = 0;
  // Wakes a read blocked on the output, which then reports the end; later
  // reads report the end too. A process that escaped the group could
  // otherwise hold the pipe open for ever.
  virtual void cancel_read() = 0;
  // Writes all of `bytes` to standard input, through interrupted and
  // partial writes. False when the program no longer reads it (or the
  // input is no pipe); never raises a signal.
  virtual bool write_input(std::string_view bytes) = 0;
  virtual void close_input() = 0;
  // Waits for the first process to exit by itself: its exit code, or the
  // system's error text.
  virtual std::variant<int, std::string> wait() = 0;
  // Whether the first process has exited (or was ended); never waits. The
  // rest of the group may still run and hold the output open.
  virtual bool has_exited() = 0;
  // Ends every process of the group at once, waits until the first is gone
  // and closes the input. Safe to call again.
  virtual void end() = 0;
};

class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;
  // Starts the program and leaves it running. POSIX: the standard streams
  // are this process's (or /dev/null when hidden); Windows: none are handed
  // over. Its process id; `on_exit`, when given, hears its exit status.
  [[nodiscard]] virtual Started<ProcessId> start_detached(const ProcessStart& start, ExitWatch on_exit) = 0;
  // Starts the program with standard input from nothing (/dev/null on
  // POSIX), reads what is captured to its end and waits for it; what is not
  // captured is discarded. On Windows it has no console window.
  [[nodiscard]] virtual Started<ProcessRun> run(const ProcessStart& start, const RunOptions& options) = 0;
  // Starts the program in a group of its own with no console window.
  // Descriptors this process opened without close-on-exec stay out of it.
  [[nodiscard]] virtual Started<std::unique_ptr<ProcessGroup>> start_group(const ProcessStart& start,
                                                                           GroupInput input) = 0;
};

// The runner of this platform.
std::unique_ptr<ProcessRunner> system_process_runner();

}  // namespace kiv::core
