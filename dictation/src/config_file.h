// The dictation home folder and config.json in it: where the text service
// reads the settings before each dictation and where the companion
// program's save writes them. The worker program finds the same folder by
// the same rule and reads the file itself.
//
// config.json is a user file with the rules of core's UserFile: a save
// replaces it by one rename of a complete temporary sibling, so a reader
// racing a save finds the old settings or the new ones, never a part and
// never none; a file that does not load is set aside first; a file that
// cannot be read is never replaced. No lock guards it. Any thread may call
// these; each call reads the environment anew.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "core/src/base/result.h"
#include "core/src/platform/file_store.h"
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

// The settings of config.json: the defaults when there is no file.
// Otherwise an error: the read's own code for a file that cannot be read
// or is not UTF-8, or Invalid with the JSON reader's message (with line and
// column) or the first broken rule's message as its detail.
core::Result<Config> load_config(const core::EnvLookup& env,
                                 const core::FileStore& files = *core::posix_file_store());

// Writes `config` (checked by the caller with validate_config) as
// config.json, creating the home when missing. A config.json that does not
// load (damaged text, a broken rule) is set aside first, so what it held is
// kept beside it; one that cannot be read is left alone and the save fails
// AccessDenied. A failure's detail is the system's error text; config.json
// is then as it was.
core::Status save_config(const Config& config, const core::EnvLookup& env,
                         std::shared_ptr<const core::FileStore> files = core::posix_file_store());

}  // namespace kiv::dictation
