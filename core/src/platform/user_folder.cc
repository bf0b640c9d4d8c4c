/*
 * Turns environment variables into the path of the user's folder. Each candidate passes through
 * absolute_env_path, which turns unset, empty and relative values alike into none, so user_folder
 * takes the first one that gets through. The lookup is a parameter, so a caller can supply its own
 * variables instead of the process's.
 */
#include "core/src/platform/user_folder.h"

#include "core/src/base/file_io.h"
#include "core/src/base/os.h"

namespace kiv::core {

namespace fs = std::filesystem;

EnvLookup process_environment() {
  return [](std::string_view name) { return os::environment_variable(name); };
}

std::optional<fs::path> absolute_env_path(const EnvLookup& env, std::string_view name) {
  std::optional<std::string> value = env(name);
  if (!value || value->empty()) return std::nullopt;
  fs::path path = path_from_utf8(*value);
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

fs::path user_folder(const EnvLookup& env) {
  // Tried ahead of the platform branches, so an absolute APPDATA wins over HOME on Linux too.
  if (std::optional<fs::path> appdata = absolute_env_path(env, "APPDATA")) return *appdata / "Kiv";
#ifdef _WIN32
  if (std::optional<fs::path> profile = absolute_env_path(env, "USERPROFILE")) {
    return *profile / "AppData" / "Roaming" / "Kiv";
  }
#else
  if (std::optional<fs::path> data = absolute_env_path(env, "XDG_DATA_HOME")) return *data / "Kiv";
  if (std::optional<fs::path> home = absolute_env_path(env, "HOME")) {
    return *home / ".local" / "share" / "Kiv";
  }
#endif
  return fs::path(".") / "Kiv";
}

fs::path user_folder() { return user_folder(process_environment()); }

}  // namespace kiv::core
