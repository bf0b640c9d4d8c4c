#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "app/src/window/process_run.h"

extern char** environ;

namespace kiv::app {

namespace {

int wait_for(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return 127;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 127;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (std::string& text : texts) out.push_back(text.data());
  out.push_back(nullptr);
  return out;
}

core::Error start_error(const std::string& program, int err) {
  return core::Error::io("Couldn't start " + program + ": " + std::strerror(err));
}

// Standard input from /dev/null and standard error dropped; `out_fd`, when
// given, becomes standard output.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  SpawnSetup(int out_fd, bool own_group) {
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (out_fd >= 0) posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
    else posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_init(&attributes);
    if (own_group) {
      posix_spawnattr_setpgroup(&attributes, 0);
      posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    }
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
};

}  // namespace

core::Result<ProcessOutput> run_and_read(const std::vector<std::string>& argv) {
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return start_error(argv.front(), errno);
  std::vector<std::string> args = argv;
  std::vector<char*> arg_pointers = pointers(args);
  pid_t pid = 0;
  int err = 0;
  {
    SpawnSetup setup(pipe_fds[1], false);
    err = ::posix_spawnp(&pid, args.front().c_str(), &setup.actions, &setup.attributes, arg_pointers.data(), environ);
  }
  ::close(pipe_fds[1]);
  if (err != 0) {
    ::close(pipe_fds[0]);
    return start_error(argv.front(), err);
  }
  ProcessOutput out;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.output.append(buffer, static_cast<size_t>(n));
  }
  ::close(pipe_fds[0]);
  out.exit_status = wait_for(pid);
  return out;
}

core::Result<pid_t> start_watched(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                                  std::function<void(int)> on_exit) {
  std::vector<std::string> args = argv;
  std::vector<char*> arg_pointers = pointers(args);
  // The given entries first: the first of two entries of one name wins.
  std::vector<std::string> environment = env;
  for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
  std::vector<char*> env_pointers = pointers(environment);
  pid_t pid = 0;
  SpawnSetup setup(-1, true);
  const int err =
      ::posix_spawnp(&pid, args.front().c_str(), &setup.actions, &setup.attributes, arg_pointers.data(), env_pointers.data());
  if (err != 0) return start_error(argv.front(), err);
  std::thread([pid, on_exit = std::move(on_exit)] {
    const int status = wait_for(pid);
    if (on_exit) on_exit(status);
  }).detach();
  return pid;
}

}  // namespace kiv::app
