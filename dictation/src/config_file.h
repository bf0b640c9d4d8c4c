// The dictation home folder and config.json in it: where the text service
// reads the settings before each dictation and where the companion
// program's save writes them. The worker program finds the same folder by
// the same rule and reads the file itself.
//
// No lock guards the file. A save replaces it by one rename of a complete
// temporary file, so a reader racing a save finds the old settings or the
// new ones, never a part and never none. Any thread may call these; each
// call reads the environment anew.
#pragma once

#include <filesystem>
#include <string>

#include "core/src/base/result.h"
#include "core/src/platform/user_folder.h"
#include "dictation/src/config.h"

namespace kiv::dictation {

inline constexpr std::string_view kHomeVariable = "KIV_DICTATION_HOME";
inline constexpr std::string_view kConfigFile = "config.json";
inline constexpr std::string_view kModelsFolder = "models";

// KIV_DICTATION_HOME when it is set (as given), else the folder "dictation"
// of the user folder. Never fails.
std::filesystem::path dictation_home(const core::EnvLookup& env);
std::filesystem::path config_path(const core::EnvLookup& env);
std::filesystem::path models_folder(const core::EnvLookup& env);

// The settings of config.json: the defaults when the file is missing (or
// its attributes cannot be read). Otherwise an error: the read's own code
// for a file that cannot be read or is not UTF-8, or Invalid with the JSON
// reader's message (with line and column) or the first broken rule's
// message as its detail.
core::Result<Config> load_config(const core::EnvLookup& env);

// Writes `config` (checked by the caller with validate_config) as
// config.json, creating the home when missing. A config.json that exists
// but does not load (damaged text, a broken rule) is set aside first, so
// what it held is not lost. The file is written whole to "config-<pid>.tmp"
// and renamed over config.json in one step. A failure's detail is the
// operating system's error text; config.json is left as it was.
core::Status save_config(const Config& config, const core::EnvLookup& env);

}  // namespace kiv::dictation
