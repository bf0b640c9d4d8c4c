#include "core/src/testing/xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "core/src/testing/environment.h"

namespace kiv::osk::testing {

namespace {

using Clock = std::chrono::steady_clock;

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (std::string& s : strings) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

// In the child: dies with the parent, then becomes the program.
[[noreturn]] void become(std::vector<std::string> argv, std::vector<std::string> env, int keep_fd) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  const int null = open("/dev/null", O_RDWR);
  if (null >= 0) dup2(null, STDIN_FILENO);
  for (int fd = 3; fd < 1024; ++fd) {
    if (fd != keep_fd) close(fd);
  }
  std::vector<char*> args = pointers(argv);
  std::vector<char*> vars = pointers(env);
  execvpe(args[0], args.data(), vars.data());
  _exit(127);
}

std::optional<int> decode(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return -WTERMSIG(status);
  return std::nullopt;
}

}  // namespace

bool wait_until(const std::function<bool()>& ready, std::chrono::milliseconds deadline) {
  const Clock::time_point end = Clock::now() + deadline;
  while (!ready()) {
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::map<std::string, std::optional<std::string>>& environment) {
  std::vector<std::string> env = core::testing::environment_with(environment);
  pid_ = fork();
  if (pid_ == 0) become(argv, env, -1);
}

ChildProcess::~ChildProcess() {
  if (pid_ <= 0 || status_) return;
  kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds deadline) {
  if (status_ || pid_ <= 0) return status_;
  wait_until(
      [this] {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
        status_ = decode(status);
        return true;
      },
      deadline);
  return status_;
}

int run(const std::vector<std::string>& argv,
        const std::map<std::string, std::optional<std::string>>& environment) {
  ChildProcess child(argv, environment);
  return child.wait(20s).value_or(-1);
}

Xvfb::Xvfb(int width, int height) {
  int fds[2];
  if (pipe(fds) != 0) return;
  std::vector<std::string> argv{"Xvfb",   "-displayfd", std::to_string(fds[1]),
                                "-screen", "0",          std::to_string(width) + "x" + std::to_string(height) + "x24",
                                "-nolisten", "tcp",     "-noreset"};
  std::vector<std::string> env = core::testing::environment_with({});
  pid_ = fork();
  if (pid_ == 0) {
    close(fds[0]);
    become(argv, env, fds[1]);
  }
  close(fds[1]);
  // The server writes its display number once it accepts connections.
  std::string number;
  const Clock::time_point end = Clock::now() + 20s;
  while (Clock::now() < end) {
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char c = 0;
    if (read(fds[0], &c, 1) != 1) break;
    if (c == '\n') {
      display_ = ":" + number;
      break;
    }
    number += c;
  }
  close(fds[0]);
}

Xvfb::~Xvfb() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  if (!wait_until([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, 5s)) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
  }
}

}  // namespace kiv::osk::testing
