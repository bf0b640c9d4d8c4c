#include <cstring>
#include <string>
#include <system_error>

#include "app/src/shell/desktop.h"
#include "core/src/platform/process_runner.h"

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
  core::ProcessStart start{"xdg-open", {std::string(address)}};
  start.search_path = true;
  // xdg-open may wait for the handler it starts; the runner reaps it off
  // this thread.
  core::Started<core::ProcessId> started = core::system_process_runner()->start_detached(start, {});
  if (auto* failure = std::get_if<core::StartFailure>(&started)) {
    return core::Error::io("Couldn't start xdg-open: " + std::string(std::strerror(failure->code)));
  }
  return {};
}

}  // namespace kiv::app
