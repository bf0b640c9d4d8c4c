// Tools on Linux: posix_spawn of the absolute path (no search), standard
// input from /dev/null, standard error dropped, standard output through a
// pipe when captured.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "app/src/state/io_error_text.h"
#include "app/src/system/system_tools.h"

extern char** environ;

namespace kiv::app {

namespace fs = std::filesystem;

namespace {

std::vector<char*> argv_of(const std::string& program, std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return argv;
}

int wait_for(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

class PosixToolRunner final : public ToolRunner {
 public:
  ToolRun run(const fs::path& program, const std::vector<std::string>& args, bool capture) override {
    ToolRun result;
    int pipe_fds[2] = {-1, -1};
    if (capture && ::pipe2(pipe_fds, O_CLOEXEC) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (capture) {
      posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    } else {
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    const std::string path = program.string();
    std::vector<std::string> owned = args;
    std::vector<char*> argv = argv_of(path, owned);
    pid_t pid = 0;
    const int err = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (capture) ::close(pipe_fds[1]);
    if (err != 0) {
      if (capture) ::close(pipe_fds[0]);
      return result;
    }
    if (capture) {
      char buffer[4096];
      for (;;) {
        const ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
        if (n > 0) {
          result.output.append(buffer, static_cast<size_t>(n));
        } else if (n == 0 || errno != EINTR) {
          break;
        }
      }
      ::close(pipe_fds[0]);
    }
    // glibc's posix_spawn reports a failed exec itself, so a program that
    // cannot run never gets here.
    result.started = true;
    result.exit_code = wait_for(pid);
    return result;
  }

  core::Status start(const fs::path& program, const std::vector<std::string>& args) override {
    return start_detached(program, args, false);
  }

  // Away from the terminal: the program's standard streams are /dev/null,
  // so it never reads or writes what its starter's own streams carry.
  core::Status start_hidden(const fs::path& program, const std::vector<std::string>& args) override {
    return start_detached(program, args, true);
  }

 private:
  static core::Status start_detached(const fs::path& program, const std::vector<std::string>& args, bool quiet) {
    const std::string path = program.string();
    std::vector<std::string> owned = args;
    std::vector<char*> argv = argv_of(path, owned);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) {
      posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
      posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = 0;
    const int err = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) return core::Error::io(os_error_text(err));
    std::thread([pid] { (void)wait_for(pid); }).detach();
    return {};
  }
};

}  // namespace

std::unique_ptr<ToolRunner> system_tool_runner() { return std::make_unique<PosixToolRunner>(); }

std::string_view program_suffix() { return ""; }

std::optional<fs::path> windows_folder(const core::EnvLookup& env) {
  return core::absolute_env_path(env, "SystemRoot");
}

}  // namespace kiv::app
