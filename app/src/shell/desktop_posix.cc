#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>

#include "app/src/shell/desktop.h"

extern char** environ;

namespace kiv::app {

namespace fs = std::filesystem;

core::Result<fs::path> running_program() {
  std::error_code error;
  fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error) return core::Error::io("Couldn't find the running program: " + error.message());
  return program;
}

std::optional<fs::path> executable_folder() {
  const core::Result<fs::path> exe = running_program();
  if (!exe || !exe->has_parent_path()) return std::nullopt;
  return exe->parent_path();
}

std::optional<fs::path> downloads_folder(const core::EnvLookup& env) {
  if (std::optional<fs::path> dir = core::absolute_env_path(env, "XDG_DOWNLOAD_DIR")) return dir;
  if (std::optional<fs::path> home = core::absolute_env_path(env, "HOME")) return *home / "Downloads";
  return std::nullopt;
}

core::Status open_with_default_handler(std::string_view address) {
  std::string arg(address);
  char program[] = "xdg-open";
  char* argv[] = {program, arg.data(), nullptr};
  pid_t pid = 0;
  const int err = ::posix_spawnp(&pid, program, nullptr, nullptr, argv, environ);
  if (err != 0) {
    return core::Error::io("Couldn't start xdg-open: " + std::string(std::strerror(err)));
  }
  // xdg-open may wait for the handler it starts; reap it off this thread.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return {};
}

}  // namespace kiv::app
