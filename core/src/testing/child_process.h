// For tests that start programs (POSIX only): a child with this process's
// environment and the test's changes laid over it, in a process group of
// its own that is killed when the handle is released, whatever the test's
// outcome, and that dies with the thread that started it
// (PR_SET_PDEATHSIG), so a test that crashes leaves no program behind.
// Start children from the test's own thread. Waits are bounded by a limit
// the caller gives and poll the child's descriptors; nothing sleeps.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kiv::core::testing {

// A variable's new value; std::nullopt removes it ("" sets it empty).
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;

// "NAME=value" entries: each variable of this process that `changes` does
// not name, in the process's order, then each change that sets a value.
std::vector<std::string> environment_with(const EnvironmentChanges& changes);

class ChildProcess {
 public:
  // What the child's standard streams are.
  enum class Streams {
    // Pipes to this process: write(), read_line() and read_rest_of_*().
    kPipes,
    // Standard input is /dev/null; output and error are this process's.
    kInherited,
  };

  // Starts `argv` (argv[0] a path, or a name looked up in PATH) with this
  // process's environment changed by `environment`. The child keeps no
  // descriptor of this process but its standard streams and, when given,
  // `keep_descriptor` at its own number.
  explicit ChildProcess(const std::vector<std::string>& argv, const EnvironmentChanges& environment = {},
                        Streams streams = Streams::kPipes, int keep_descriptor = -1);
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  void write(std::string_view text);
  void close_input();
  // The next line of standard output without its line feed; none at the end
  // of the output or when `limit` passes first.
  std::optional<std::string> read_line(std::chrono::milliseconds limit = std::chrono::seconds(10));
  // Everything the program still writes to standard output or error, up to
  // its end (or `limit`).
  std::string read_rest_of_output(std::chrono::milliseconds limit = std::chrono::seconds(10));
  std::string read_rest_of_errors(std::chrono::milliseconds limit = std::chrono::seconds(10));
  // The exit status once it has ended (128 + the signal when killed by
  // one), or none when `limit` passes first.
  std::optional<int> wait(std::chrono::milliseconds limit = std::chrono::seconds(10));
  // SIGKILL to the program's process group.
  void kill();

 private:
  std::string read_rest(int& fd, std::string& buffer, std::chrono::milliseconds limit);

  pid_t pid_ = -1;
  int pidfd_ = -1;
  int in_ = -1;
  int out_ = -1;
  int err_ = -1;
  std::string out_buffer_;
  std::string err_buffer_;
  std::optional<int> status_;
};

// Runs a program to its end with its output and error inherited: its exit
// status, or -1 when it has not ended after twenty seconds (it is then
// killed).
int run(const std::vector<std::string>& argv, const EnvironmentChanges& environment = {});

}  // namespace kiv::core::testing
