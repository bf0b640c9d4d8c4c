// The Linux launcher: fork and exec, pipes, a process group per worker.
//
// The group stands in for the Windows job: ending a worker kills its whole
// group, so processes the worker started go with it. A process that leaves
// the group (setsid, setpgid) escapes that kill; nothing short of a cgroup
// would follow it. Such a process may keep the output pipe open, which is
// why a blocked read can be cancelled.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

#include "dictation/src/launcher.h"
#include "dictation/src/os_error.h"

extern char** environ;

namespace kiv::dictation {

namespace {

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Writes with SIGPIPE blocked on this thread, and takes away a SIGPIPE the
// write raised, so that a worker which has gone never kills the host.
bool write_all_quietly(int fd, std::string_view bytes) {
  sigset_t pipe_only;
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  sigset_t pending;
  sigemptyset(&pending);
  ::sigpending(&pending);
  const bool already_pending = sigismember(&pending, SIGPIPE) == 1;
  sigset_t old;
  ::pthread_sigmask(SIG_BLOCK, &pipe_only, &old);
  bool ok = true;
  bool broken_pipe = false;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      broken_pipe = errno == EPIPE;
      ok = false;
      break;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  if (broken_pipe && !already_pending) {
    const timespec zero{};
    while (::sigtimedwait(&pipe_only, nullptr, &zero) < 0 && errno == EINTR) {
    }
  }
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return ok;
}

class PosixChild final : public ChildProcess {
 public:
  PosixChild(pid_t pid, int input, int output, int cancel)
      : pid_(pid), input_(input), output_(output), cancel_(cancel) {}
  PosixChild(const PosixChild&) = delete;
  PosixChild& operator=(const PosixChild&) = delete;
  ~PosixChild() override {
    end();
    close_fd(output_);
    close_fd(cancel_);
  }

  ReadChunk read(std::span<char> buffer) override {
    pollfd fds[2] = {{output_, POLLIN, 0}, {cancel_, POLLIN, 0}};
    for (;;) {
      if (cancelled_.load()) return {ReadChunk::Kind::kEnd, 0};
      fds[0].revents = fds[1].revents = 0;
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return {ReadChunk::Kind::kFailed, 0};
      }
      if (fds[1].revents != 0) return {ReadChunk::Kind::kEnd, 0};
      if (fds[0].revents == 0) continue;
      const ssize_t n = ::read(output_, buffer.data(), buffer.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        return {ReadChunk::Kind::kFailed, 0};
      }
      if (n == 0) return {ReadChunk::Kind::kEnd, 0};
      return {ReadChunk::Kind::kData, static_cast<size_t>(n)};
    }
  }

  void cancel_read() override {
    cancelled_.store(true);
    const uint64_t one = 1;
    while (::write(cancel_, &one, sizeof one) < 0 && errno == EINTR) {
    }
  }

  bool write_input(std::string_view bytes) override {
    return input_ >= 0 && write_all_quietly(input_, bytes);
  }

  void close_input() override { close_fd(input_); }

  // Leaves the exited worker unreaped, so that its id, which is also its
  // group's, stays taken until end() has killed what is left of the group.
  std::variant<int, std::string> wait() override {
    if (!exited_) {
      siginfo_t info{};
      while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) < 0) {
        if (errno != EINTR) return os_error_text(errno);
      }
      exited_ = true;
      exit_code_ = info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
    }
    return exit_code_;
  }

  void end() override {
    if (!reaped_) {
      ::kill(-pid_, SIGKILL);
      ::kill(pid_, SIGKILL);
      while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
      }
      reaped_ = true;
    }
    close_input();
  }

 private:
  pid_t pid_;
  int input_;
  int output_;
  int cancel_;  // an eventfd that wakes a blocked read
  std::atomic<bool> cancelled_{false};
  bool exited_ = false;
  bool reaped_ = false;
  int exit_code_ = 0;
};

// A descriptor below 3 would be overwritten by the dup2 calls that set up
// the child's standard streams (a host may run with them closed).
int above_standard(int fd) { return fd >= 0 && fd < 3 ? ::fcntl(fd, F_DUPFD_CLOEXEC, 3) : fd; }

// Runs in the child between fork and exec: async-signal-safe calls only.
[[noreturn]] void exec_child(char* const* argv, pid_t parent, int input, int output, int errors,
                             int report) {
  ::setpgid(0, 0);
  // The signal follows the thread that forked, not the process: the text
  // service starts workers on the host's UI thread, which outlives them.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(127);
  struct sigaction fresh {};
  fresh.sa_handler = SIG_DFL;
  for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, &fresh, nullptr);
  input = above_standard(input);
  output = above_standard(output);
  errors = above_standard(errors);
  ::dup2(input, 0);
  ::dup2(output, 1);
  ::dup2(errors, 2);
  // Descriptors the host opened without close-on-exec stay out of the worker.
  ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::execve(argv[0], argv, environ);
  const int err = errno;
  while (::write(report, &err, sizeof err) < 0 && errno == EINTR) {
  }
  ::_exit(127);
}

class PosixLauncher final : public WorkerLauncher {
 public:
  Launched launch(const LaunchSpec& spec) override {
    std::vector<std::string> words;
    words.push_back(spec.program.string());
    words.insert(words.end(), spec.args.begin(), spec.args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    Fds fds;
    if (!fds.open(spec)) return LaunchFailure{LaunchFailure::Stage::kStart, os_error_text(errno)};

    // Every signal stays blocked across fork, so no handler of the host runs
    // in the child before exec has reset them.
    sigset_t all;
    sigset_t old;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &old);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int child_input = spec.input == InputMode::kPipe ? fds.input[0] : fds.null;
      exec_child(argv.data(), parent, child_input, fds.output[1], fds.null, fds.report[1]);
    }
    const int fork_error = errno;
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (pid < 0) return LaunchFailure{LaunchFailure::Stage::kStart, os_error_text(fork_error)};
    ::setpgid(pid, pid);  // also in the parent, so the group exists before any kill

    close_fd(fds.input[0]);
    close_fd(fds.output[1]);
    close_fd(fds.report[1]);
    close_fd(fds.null);
    int exec_error = 0;
    ssize_t n;
    while ((n = ::read(fds.report[0], &exec_error, sizeof exec_error)) < 0 && errno == EINTR) {
    }
    if (n == static_cast<ssize_t>(sizeof exec_error)) {
      while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
      return LaunchFailure{LaunchFailure::Stage::kStart, os_error_text(exec_error)};
    }
    auto child = std::make_unique<PosixChild>(pid, fds.input[1], fds.output[0], fds.cancel);
    fds.input[1] = fds.output[0] = fds.cancel = -1;
    return child;
  }

 private:
  // The descriptors of one launch, closed unless handed on.
  struct Fds {
    int input[2] = {-1, -1};
    int output[2] = {-1, -1};
    int report[2] = {-1, -1};  // carries exec's errno; closed by a successful exec
    int null = -1;
    int cancel = -1;
    bool open(const LaunchSpec& spec) {
      if (spec.input == InputMode::kPipe && ::pipe2(input, O_CLOEXEC) != 0) return false;
      if (::pipe2(output, O_CLOEXEC) != 0 || ::pipe2(report, O_CLOEXEC) != 0) return false;
      null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
      if (null < 0) return false;
      cancel = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
      return cancel >= 0;
    }
    ~Fds() {
      for (int* fd : {&input[0], &input[1], &output[0], &output[1], &report[0], &report[1], &null,
                      &cancel}) {
        close_fd(*fd);
      }
    }
  };
};

}  // namespace

std::unique_ptr<WorkerLauncher> make_system_launcher() { return std::make_unique<PosixLauncher>(); }

}  // namespace kiv::dictation
