// For the X11 tests and the benchmark: an Xvfb server of their own, child
// processes with a chosen environment, and waits with a deadline. Every
// process started here is stopped when its handle goes, whatever the
// outcome, and dies with the test process (PR_SET_PDEATHSIG).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kiv::osk::testing {

using namespace std::chrono_literals;

// Polls `ready` until it holds or `deadline` has passed; true when it held.
bool wait_until(const std::function<bool()>& ready, std::chrono::milliseconds deadline = 10s);

class ChildProcess {
 public:
  // Starts `argv` with this process's environment, less the variables
  // mapped to none and with the others set.
  ChildProcess(const std::vector<std::string>& argv,
               const std::map<std::string, std::optional<std::string>>& environment = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The exit status once the process has ended within the deadline; none
  // while it still runs (or when it was killed by a signal: -signal).
  std::optional<int> wait(std::chrono::milliseconds deadline = 10s);
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// Runs a command to its end; its exit status, or -1 after the deadline.
int run(const std::vector<std::string>& argv,
        const std::map<std::string, std::optional<std::string>>& environment = {});

// An Xvfb server on a free display (chosen by the server, -displayfd),
// with no window manager; stopped when this goes.
class Xvfb {
 public:
  explicit Xvfb(int width = 1920, int height = 1080);
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  // ":N", empty when the server did not start.
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace kiv::osk::testing
