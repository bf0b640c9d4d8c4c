// The per-user folder that holds the user's files (settings, dictionaries,
// learned words, statistics, history). Finding it creates nothing.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kiv::core {

// Reads one environment variable; none when it is not set.
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The variables of this process.
EnvLookup process_environment();

// The variable as a path when it is set to an absolute one.
std::optional<std::filesystem::path> absolute_env_path(const EnvLookup& env, std::string_view name);

// "Kiv" in the folder named by APPDATA. Without APPDATA (Linux, where no
// host sets it), "Kiv" in XDG_DATA_HOME or else in ~/.local/share (on
// Windows in USERPROFILE's AppData\Roaming), so that a host never scatters
// Kiv folders into its working directory; only without any of these the
// relative folder "Kiv". Empty and relative values are ignored: a relative
// APPDATA would name a folder inside whatever the host's working folder is.
std::filesystem::path user_folder(const EnvLookup& env);
std::filesystem::path user_folder();

}  // namespace kiv::core
