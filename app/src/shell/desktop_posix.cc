#include <future>
#include <memory>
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

core::Status open_with_xdg_open(core::ProcessRunner& runner, std::string_view address,
                               std::chrono::milliseconds wait) {
  core::ProcessStart start{"xdg-open", {std::string(address)}};
  start.search_path = true;
  // xdg-open's status says whether anything opened the address (0), or not
  // (1 to 4: a bad address, no such file, no tool, the tool failed). Where
  // it starts a browser itself it waits for that browser: it is still
  // running after `wait`, and the address is taken to be open. The runner
  // reaps it off this thread either way.
  auto status = std::make_shared<std::promise<int>>();
  std::future<int> ended = status->get_future();
  core::Started<core::ProcessId> started =
      runner.start_detached(start, [status](int exit_status) { status->set_value(exit_status); });
  if (std::holds_alternative<core::StartFailure>(started)) return core::Error::io(std::string(kCouldNotOpen));
  if (ended.wait_for(wait) == std::future_status::ready && ended.get() != 0) {
    return core::Error::io(std::string(kCouldNotOpen));
  }
  return {};
}

core::Status open_with_default_handler(std::string_view address) {
  return open_with_xdg_open(*core::system_process_runner(), address, kOpenerWait);
}

}  // namespace kiv::app
