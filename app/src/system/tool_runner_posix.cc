// The tools' platform facts on Linux: programs without a suffix below the
// stand-in Windows folder, and a start failure told by the system's message.
#include "app/src/system/system_tools.h"

namespace kiv::app {

namespace fs = std::filesystem;

core::Error tool_start_error(const fs::path&, const core::StartFailure& failure) {
  return core::Error::io(failure.text);
}

std::string_view program_suffix() { return ""; }

std::optional<fs::path> windows_folder(const core::EnvLookup& env) {
  return core::absolute_env_path(env, "SystemRoot");
}

}  // namespace kiv::app
