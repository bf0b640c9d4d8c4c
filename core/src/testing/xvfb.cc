/*
 * Starts an Xvfb server and learns its display from a pipe: the server gets the write end's
 * number, and the constructor collects digits until a newline. If that fails or takes too long,
 * the display name stays empty.
 */
#include "core/src/testing/xvfb.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <thread>

#include "core/src/testing/child_process.h"

namespace kiv::core::testing {

using Clock = std::chrono::steady_clock;

bool wait_until(const std::function<bool()>& ready, std::chrono::milliseconds deadline) {
  const Clock::time_point end = Clock::now() + deadline;
  // Asked before the clock is read, so a condition that already holds succeeds even with a zero
  // deadline.
  while (!ready()) {
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

Xvfb::Xvfb(int width, int height) {
  int fds[2];
  if (::pipe(fds) != 0) return;
  server_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                               std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp",
                               "-noreset"},
      EnvironmentChanges{}, ChildProcess::Streams::kInherited, fds[1]);
  ::close(fds[1]);
  // The server writes its display number once it accepts connections.
  std::string number;
  const Clock::time_point end = Clock::now() + std::chrono::seconds(20);
  while (server_->started() && Clock::now() < end) {
    pollfd p{fds[0], POLLIN, 0};
    // The short timeout brings the loop back to check the server and the deadline.
    if (::poll(&p, 1, 100) <= 0) continue;
    char c = 0;
    // With our own write end closed, a server that exits ends the pipe, and the read returns 0
    // instead of blocking.
    if (::read(fds[0], &c, 1) != 1) break;
    if (c == '\n') {
      display_ = ":" + number;
      break;
    }
    number += c;
  }
  ::close(fds[0]);
}

Xvfb::~Xvfb() {
  // A polite end first, so the server removes its lock file and socket.
  if (!server_ || !server_->started()) return;
  ::kill(server_->pid(), SIGTERM);
  (void)server_->wait(std::chrono::seconds(5));
}

}  // namespace kiv::core::testing
