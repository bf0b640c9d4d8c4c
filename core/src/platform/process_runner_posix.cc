// The POSIX runner. Detached starts and runs use posix_spawn, so a program
// gets what such a start always gave: this process's descriptors that lack
// close-on-exec, its signal mask and ignored signals. A group start forks
// and execs by hand, since only a child of its own can ask for the kill at
// its starter's end (PR_SET_PDEATHSIG) and clean its signals and
// descriptors before exec.
//
// The process group stands in for the Windows job: ending a group kills it
// whole, so processes the program started go with it. A process that
// leaves the group (setsid, setpgid) escapes that kill; nothing short of a
// cgroup would follow it. Such a process may keep the output pipe open,
// which is why a blocked read can be cancelled.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "core/src/platform/process_runner.h"

extern char** environ;

namespace kiv::core {

namespace {

std::string error_text(int code) {
  return std::error_code(code, std::system_category()).message() + " (os error " + std::to_string(code) + ")";
}

StartFailure start_failure(int code) { return StartFailure{StartFailure::Stage::kStart, code, error_text(code)}; }

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// NUL-terminated pointer arrays over owned strings, as exec takes them.
class CStrings {
 public:
  explicit CStrings(std::vector<std::string> texts) : texts_(std::move(texts)) {
    for (std::string& text : texts_) pointers_.push_back(text.data());
    pointers_.push_back(nullptr);
  }
  CStrings(const CStrings&) = delete;
  CStrings& operator=(const CStrings&) = delete;
  char* const* get() { return pointers_.data(); }

 private:
  std::vector<std::string> texts_;
  std::vector<char*> pointers_;
};

CStrings argv_of(const ProcessStart& start) {
  std::vector<std::string> words{start.program.string()};
  words.insert(words.end(), start.args.begin(), start.args.end());
  return CStrings(std::move(words));
}

// The given entries ahead of this process's: getenv finds the first.
CStrings environment_of(const ProcessStart& start) {
  std::vector<std::string> entries = start.environment;
  for (char** e = environ; *e != nullptr; ++e) entries.emplace_back(*e);
  return CStrings(std::move(entries));
}

int wait_status(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

// One posix_spawn's file actions and attributes.
class Spawn {
 public:
  Spawn() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attributes_);
  }
  ~Spawn() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attributes_);
  }
  Spawn(const Spawn&) = delete;
  Spawn& operator=(const Spawn&) = delete;

  void null(int target) {
    posix_spawn_file_actions_addopen(&actions_, target, "/dev/null", target == 0 ? O_RDONLY : O_WRONLY, 0);
  }
  // `fd` as `target`, or /dev/null without one.
  void stream(int target, int fd) {
    if (fd >= 0) posix_spawn_file_actions_adddup2(&actions_, fd, target);
    else null(target);
  }
  void own_group() {
    posix_spawnattr_setpgroup(&attributes_, 0);
    posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETPGROUP);
  }
  // 0 with the process id in `pid`, or the error code.
  int start(const ProcessStart& start, pid_t& pid) {
    CStrings argv = argv_of(start);
    CStrings envp = environment_of(start);
    const std::string program = start.program.string();
    return start.search_path
               ? ::posix_spawnp(&pid, program.c_str(), &actions_, &attributes_, argv.get(), envp.get())
               : ::posix_spawn(&pid, program.c_str(), &actions_, &attributes_, argv.get(), envp.get());
  }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

// Reads the captured streams to their ends; false when the deadline came
// first.
bool read_captured(int fds[2], std::string* into[2],
                   std::optional<std::chrono::steady_clock::time_point> deadline) {
  char buffer[4096];
  for (;;) {
    pollfd polled[2];
    std::string* targets[2];
    nfds_t count = 0;
    for (int i = 0; i < 2; ++i) {
      if (fds[i] < 0) continue;
      polled[count] = {fds[i], POLLIN, 0};
      targets[count++] = into[i];
    }
    if (count == 0) return true;
    int timeout = -1;
    if (deadline) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      timeout = static_cast<int>(std::min<std::int64_t>(left.count(), INT_MAX));
    }
    if (::poll(polled, count, timeout) < 0) {
      if (errno == EINTR) continue;
      return true;
    }
    for (nfds_t i = 0; i < count; ++i) {
      if (polled[i].revents == 0) continue;
      const ssize_t n = ::read(polled[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        targets[i]->append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        int* fd = fds[0] == polled[i].fd ? &fds[0] : &fds[1];
        close_fd(*fd);
      }
    }
  }
}

// The exit status of `pid`, killed when it has not ended by `deadline`
// (`timed_out` then tells so). A thread of its own waits for the end
// without reaping, so the deadline is kept without polling and the id
// stays the program's until the kill is done.
int wait_until(pid_t pid, std::chrono::steady_clock::time_point deadline, bool& timed_out) {
  std::mutex mutex;
  std::condition_variable ended_signal;
  bool ended = false;
  std::thread waiter([&] {
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    const std::lock_guard lock(mutex);
    ended = true;
    ended_signal.notify_one();
  });
  {
    std::unique_lock lock(mutex);
    if (!ended_signal.wait_until(lock, deadline, [&] { return ended; })) {
      timed_out = true;
      ::kill(pid, SIGKILL);
    }
  }
  waiter.join();
  return wait_status(pid);
}

// Writes with SIGPIPE blocked on this thread, and takes away a SIGPIPE the
// write raised, so that a program which has gone never kills its starter.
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

class PosixGroup final : public ProcessGroup {
 public:
  PosixGroup(pid_t pid, int input, int output, int cancel)
      : pid_(pid), input_(input), output_(output), cancel_(cancel) {}
  PosixGroup(const PosixGroup&) = delete;
  PosixGroup& operator=(const PosixGroup&) = delete;
  ~PosixGroup() override {
    end();
    close_fd(output_);
    close_fd(cancel_);
  }

  PipeRead read_output(std::span<char> buffer) override {
    pollfd fds[2] = {{output_, POLLIN, 0}, {cancel_, POLLIN, 0}};
    for (;;) {
      if (cancelled_.load()) return {PipeRead::Kind::kEnd, 0};
      fds[0].revents = fds[1].revents = 0;
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return {PipeRead::Kind::kFailed, 0};
      }
      if (fds[1].revents != 0) return {PipeRead::Kind::kEnd, 0};
      if (fds[0].revents == 0) continue;
      const ssize_t n = ::read(output_, buffer.data(), buffer.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        return {PipeRead::Kind::kFailed, 0};
      }
      if (n == 0) return {PipeRead::Kind::kEnd, 0};
      return {PipeRead::Kind::kData, static_cast<size_t>(n)};
    }
  }

  void cancel_read() override {
    cancelled_.store(true);
    const uint64_t one = 1;
    while (::write(cancel_, &one, sizeof one) < 0 && errno == EINTR) {
    }
  }

  bool write_input(std::string_view bytes) override { return input_ >= 0 && write_all_quietly(input_, bytes); }

  void close_input() override { close_fd(input_); }

  // Leaves the exited program unreaped, so that its id, which is also its
  // group's, stays taken until end() has killed what is left of the group.
  std::variant<int, std::string> wait() override {
    if (!exited_) {
      siginfo_t info{};
      while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) < 0) {
        if (errno != EINTR) return error_text(errno);
      }
      exited_ = true;
      exit_code_ = info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
    }
    return exit_code_;
  }

  bool has_exited() override {
    if (exited_ || reaped_) return true;
    siginfo_t info{};
    // WNOWAIT, as wait(): the id stays the group's until end().
    while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) < 0) {
      if (errno != EINTR) return false;
    }
    if (info.si_pid == 0) return false;
    exited_ = true;
    exit_code_ = info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
    return true;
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
[[noreturn]] void exec_child(const char* program, char* const* argv, char* const* envp, pid_t parent, int input,
                             int output, int errors, int report) {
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
  ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::execve(program, argv, envp);
  const int err = errno;
  while (::write(report, &err, sizeof err) < 0 && errno == EINTR) {
  }
  ::_exit(127);
}

// The file a bare name stands for in PATH, found before the fork as
// posix_spawnp would find it; the name itself when none is (exec then
// reports it missing).
std::string path_search(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::string_view folders = path != nullptr ? path : "/bin:/usr/bin";
  while (true) {
    const size_t colon = folders.find(':');
    const std::string_view folder = folders.substr(0, colon);
    std::string candidate = folder.empty() ? name : std::string(folder) + "/" + name;
    struct stat info {};
    if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    if (colon == std::string_view::npos) return name;
    folders.remove_prefix(colon + 1);
  }
}

// The descriptors of one group start, closed unless handed on.
struct GroupFds {
  int input[2] = {-1, -1};
  int output[2] = {-1, -1};
  int report[2] = {-1, -1};  // carries exec's errno; closed by a successful exec
  int null = -1;
  int cancel = -1;
  bool open(GroupInput mode) {
    if (mode == GroupInput::kPipe && ::pipe2(input, O_CLOEXEC) != 0) return false;
    if (::pipe2(output, O_CLOEXEC) != 0 || ::pipe2(report, O_CLOEXEC) != 0) return false;
    null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0) return false;
    cancel = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return cancel >= 0;
  }
  ~GroupFds() {
    for (int* fd : {&input[0], &input[1], &output[0], &output[1], &report[0], &report[1], &null, &cancel}) {
      close_fd(*fd);
    }
  }
};

class PosixProcessRunner final : public ProcessRunner {
 public:
  Started<ProcessId> start_detached(const ProcessStart& start, ExitWatch on_exit) override {
    Spawn spawn;
    if (start.hidden) {
      for (int target = 0; target < 3; ++target) spawn.null(target);
    }
    if (start.own_process_group) spawn.own_group();
    pid_t pid = 0;
    if (const int err = spawn.start(start, pid); err != 0) return start_failure(err);
    // The program may outlive any caller: a thread of its own reaps it.
    std::thread([pid, on_exit = std::move(on_exit)] {
      const int status = wait_status(pid);
      if (on_exit) on_exit(status);
    }).detach();
    return ProcessId{pid};
  }

  Started<ProcessRun> run(const ProcessStart& start, const RunOptions& options) override {
    std::optional<std::chrono::steady_clock::time_point> deadline;
    if (options.time_limit) deadline = std::chrono::steady_clock::now() + *options.time_limit;
    int pipes[2][2] = {{-1, -1}, {-1, -1}};
    const bool captured[2] = {options.capture_output, options.capture_errors};
    for (int i = 0; i < 2; ++i) {
      if (captured[i] && ::pipe2(pipes[i], O_CLOEXEC) != 0) {
        const int err = errno;
        for (auto& pipe : pipes) close_fd(pipe[0]), close_fd(pipe[1]);
        return start_failure(err);
      }
    }
    pid_t pid = 0;
    int err = 0;
    {
      Spawn spawn;
      spawn.null(0);
      spawn.stream(1, pipes[0][1]);
      spawn.stream(2, pipes[1][1]);
      err = spawn.start(start, pid);
    }
    close_fd(pipes[0][1]);
    close_fd(pipes[1][1]);
    int reads[2] = {pipes[0][0], pipes[1][0]};
    if (err != 0) {
      close_fd(reads[0]);
      close_fd(reads[1]);
      return start_failure(err);
    }
    ProcessRun result;
    std::string* into[2] = {&result.output, &result.errors};
    if (!read_captured(reads, into, deadline)) result.timed_out = true;
    close_fd(reads[0]);
    close_fd(reads[1]);
    if (result.timed_out) ::kill(pid, SIGKILL);
    result.exit_status =
        deadline && !result.timed_out ? wait_until(pid, *deadline, result.timed_out) : wait_status(pid);
    return result;
  }

  Started<std::unique_ptr<ProcessGroup>> start_group(const ProcessStart& start, GroupInput input) override {
    CStrings argv = argv_of(start);
    CStrings envp = environment_of(start);
    const std::string program = start.search_path ? path_search(start.program.string()) : start.program.string();

    GroupFds fds;
    if (!fds.open(input)) return start_failure(errno);

    // Every signal stays blocked across fork, so no handler of the host runs
    // in the child before exec has reset them.
    sigset_t all;
    sigset_t old;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &old);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int child_input = input == GroupInput::kPipe ? fds.input[0] : fds.null;
      exec_child(program.c_str(), argv.get(), envp.get(), parent, child_input, fds.output[1], fds.null,
                 fds.report[1]);
    }
    const int fork_error = errno;
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (pid < 0) return start_failure(fork_error);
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
      return start_failure(exec_error);
    }
    auto group = std::make_unique<PosixGroup>(pid, fds.input[1], fds.output[0], fds.cancel);
    fds.input[1] = fds.output[0] = fds.cancel = -1;
    return std::unique_ptr<ProcessGroup>(std::move(group));
  }
};

}  // namespace

std::unique_ptr<ProcessRunner> system_process_runner() { return std::make_unique<PosixProcessRunner>(); }

}  // namespace kiv::core
