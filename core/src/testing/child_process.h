// For tests: a program started with pipes on its standard input, output and
// error, in a process group of its own that is killed when the handle is
// released, whatever the test's outcome. Waits are bounded by a limit the
// caller gives; nothing sleeps.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kiv::app {

class ChildProcess {
 public:
  // Starts `argv` (argv[0] a path) with `env` ("NAME=value" entries).
  ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env);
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

}  // namespace kiv::app
