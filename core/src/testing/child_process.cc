/*
 * Starts a program by fork and exec with its standard streams on pipes or inherited, and lets a
 * test talk to it under deadlines. The constructor prepares the strings and pointer arrays before
 * the fork, so that the child has only system calls left to make. Output is polled into one buffer
 * per stream, from which lines or the remainder are handed out. wait() reaps the child once and
 * keeps the result in status_; while that is unset, the destructor kills the group and waits for
 * the child before it closes the descriptors.
 */
#include "core/src/testing/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <utility>

namespace kiv::core::testing {

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at zero because poll() takes a negative timeout as no limit; after the deadline it still
// looks once without blocking.
int remaining_ms(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// A name without a slash as PATH finds it, looked up before the fork: the
// child calls nothing that may allocate.
std::string program_path(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "/usr/bin:/bin";
  while (!dirs.empty()) {
    // An empty entry means the current directory: "/a::/b" is tried as /a, then ".", then /b.
    const size_t colon = dirs.find(':');
    const std::string_view dir = dirs.substr(0, colon);
    const std::string candidate = std::string(dir.empty() ? "." : dir) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
  }
  // execve() does not search PATH, so unless the working directory holds such a program, the child
  // ends with 127.
  return name;
}

// The pointers lead into the strings' own storage, so `strings` must stay alive and unchanged
// until the exec. The closing null marks the end for execve().
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (std::string& s : strings) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

// In the child, between fork and exec: only calls that are safe there.
[[noreturn]] void become(pid_t parent, const char* program, char* const* argv, char* const* envp, int in, int out,
                         int err, int keep) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The parent may have ended before the request was made.
  if (::getppid() != parent) ::_exit(127);
  ::setpgid(0, 0);
  if (in < 0) in = ::open("/dev/null", O_RDONLY);
  // dup2() gives a copy without close-on-exec, so the streams survive execve() although the pipes
  // are made with O_CLOEXEC.
  if (in >= 0) ::dup2(in, STDIN_FILENO);
  if (out >= 0) ::dup2(out, STDOUT_FILENO);
  if (err >= 0) ::dup2(err, STDERR_FILENO);
  // An inherited copy of another pipe's write end would keep that pipe's reader from seeing the
  // end of the stream.
  for (int fd = STDERR_FILENO + 1; fd < 1024; ++fd) {
    if (fd != keep) ::close(fd);
  }
  ::execve(program, argv, envp);
  ::_exit(127);
}

}  // namespace

std::vector<std::string> environment_with(const EnvironmentChanges& changes) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    // An entry without "=" is compared whole, since find() then gives npos.
    if (!changes.contains(entry.substr(0, entry.find('=')))) env.push_back(entry);
  }
  for (const auto& [name, value] : changes) {
    if (value) env.push_back(name + "=" + *value);
  }
  return env;
}

// With an empty argv, or when a pipe or the fork fails, started() is false. A failed exec shows
// only later, as exit status 127.
ChildProcess::ChildProcess(const std::vector<std::string>& argv, const EnvironmentChanges& environment,
                           Streams streams, int keep_descriptor) {
  if (argv.empty()) return;
  const std::string program = program_path(argv[0]);
  std::vector<std::string> args = argv;
  std::vector<std::string> env = environment_with(environment);
  std::vector<char*> arg_pointers = pointers(args);
  std::vector<char*> env_pointers = pointers(env);
  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
  if (streams == Streams::kPipes &&
      (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)) {
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) {
      if (fd >= 0) ::close(fd);
    }
    return;
  }
  const pid_t parent = ::getpid();
  pid_ = ::fork();
  if (pid_ == 0) {
    become(parent, program.c_str(), arg_pointers.data(), env_pointers.data(), in[0], out[1], err[1], keep_descriptor);
  }
  // The child's ends must be closed here: with out[1] still open, a reader would never see the end
  // of the output. After a failed fork this runs too, and leaves the other three ends to the
  // destructor.
  if (streams == Streams::kPipes) {
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    in_ = in[1];
    out_ = out[0];
    err_ = err[0];
  }
  if (pid_ < 0) return;
  // The group is the child's own from its first instruction on, also for a
  // kill() that comes before the child has run.
  ::setpgid(pid_, pid_);
  // glibc 2.36 declares pidfd_open without C linkage; the system call is the same.
  pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !status_) {
    kill();
    (void)wait(std::chrono::seconds(10));
  }
  close_fd(in_);
  close_fd(out_);
  close_fd(err_);
  close_fd(pidfd_);
}

// The pipe may take only a part, so that part is cut off and the rest tried again. It blocks while
// the pipe is full; an error other than an interruption drops the rest.
void ChildProcess::write(std::string_view text) {
  while (in_ >= 0 && !text.empty()) {
    const ssize_t n = ::write(in_, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
}

void ChildProcess::close_input() { close_fd(in_); }

namespace {

// Appends what `fd` has before the deadline to `buffer`; false at the end
// of the stream (the descriptor is then closed) or when the deadline passes.
bool read_some(int& fd, std::string& buffer, Clock::time_point deadline) {
  while (fd >= 0) {
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, remaining_ms(deadline));
    if (ready < 0 && errno == EINTR) continue;
    // A timeout leaves the descriptor open, so a later call can read on; the end of the stream or
    // a read error closes it.
    if (ready <= 0) return false;
    char buf[4096];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    buffer.append(buf, static_cast<size_t>(n));
    return true;
  }
  close_fd(fd);
  return false;
}

}  // namespace

std::optional<std::string> ChildProcess::read_line(std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  for (;;) {
    // One read may bring several lines: "a\nb\nc" gives "a", then "b". The unfinished "c" stays in
    // the buffer for read_rest_of_output().
    if (const size_t nl = out_buffer_.find('\n'); nl != std::string::npos) {
      std::string line = out_buffer_.substr(0, nl);
      out_buffer_.erase(0, nl + 1);
      return line;
    }
    if (!read_some(out_, out_buffer_, deadline)) return std::nullopt;
  }
}

std::string ChildProcess::read_rest(int& fd, std::string& buffer, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (read_some(fd, buffer, deadline)) {
  }
  return std::exchange(buffer, {});
}

std::string ChildProcess::read_rest_of_output(std::chrono::milliseconds limit) {
  return read_rest(out_, out_buffer_, limit);
}

std::string ChildProcess::read_rest_of_errors(std::chrono::milliseconds limit) {
  return read_rest(err_, err_buffer_, limit);
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds limit) {
  // A child can be reaped only once, so later calls answer from status_.
  if (status_ || pid_ <= 0) return status_;
  const auto deadline = Clock::now() + limit;
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      // Exit code 3 gives 3; death by SIGKILL, signal 9, gives 137.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return status_;
    }
    if (done < 0 && errno != EINTR) return std::nullopt;
    // The pidfd turns readable when the child ends, and the next round reaps it. As waitpid()
    // comes first, a limit of zero still finds a child that has ended.
    pollfd p{pidfd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, remaining_ms(deadline));
    if (ready == 0) return std::nullopt;
  }
}

void ChildProcess::kill() {
  // The minus sign addresses the whole group, whose id is pid_. Once the child is reaped that
  // number may be reused, so nothing is sent.
  if (pid_ > 0 && !status_) ::kill(-pid_, SIGKILL);
}

int run(const std::vector<std::string>& argv, const EnvironmentChanges& environment) {
  ChildProcess child(argv, environment, ChildProcess::Streams::kInherited);
  // A program that could not be forked gives -1 as well.
  return child.wait(std::chrono::seconds(20)).value_or(-1);
}

}  // namespace kiv::core::testing
