/*
 * Finds config.json through the environment, loads it and saves it. Both directions use
 * `parse_and_check`: a load returns its result, while a save uses it to judge the file already
 * there. The new settings themselves are written unchecked.
 */
#include "dictation/src/config_file.h"

#include "core/src/platform/user_file.h"

namespace kiv::dictation {

namespace fs = std::filesystem;

namespace {

// The settings of a text, checked by the rules.
core::Result<Config> parse_and_check(std::string_view text) {
  core::Result<Config> config = read_config(text);
  if (!config) return config;
  if (std::optional<std::string_view> broken = validate_config(*config)) {
    return core::Error::invalid(std::string(*broken));
  }
  return config;
}

}  // namespace

fs::path dictation_home(const core::EnvLookup& env) {
  // Set but empty still counts as set and gives an empty path, so config.json is then relative to
  // the current directory.
  if (std::optional<std::string> home = env(kHomeVariable)) return fs::path(*home);
  return core::user_folder(env) / "dictation";
}

fs::path config_path(const core::EnvLookup& env) { return dictation_home(env) / kConfigFile; }

fs::path models_folder(const core::EnvLookup& env) { return dictation_home(env) / kModelsFolder; }

core::Result<Config> load_config(const core::EnvLookup& env, const core::FileStore& files) {
  core::Result<std::string> text = files.read_text(config_path(env));
  // Only a missing file means defaults; any other read failure stays an error.
  if (text.failed_with(core::ErrorCode::Missing)) return default_config();
  if (!text) {
    const core::Error& error = text.error();
    return core::Error{error.code, "the dictation settings " + core::describe_file_error(error)};
  }
  return parse_and_check(*text);
}

core::Status save_config(const Config& config, const core::EnvLookup& env,
                         std::shared_ptr<const core::FileStore> files) {
  const core::UserFile file(std::move(files), config_path(env));
  // Same checks as a load, so well-formed JSON with a broken rule also counts as not loading.
  const core::FileState found = file.load<Config>(parse_and_check).state;
  return file.save(found, write_config(config));
}

}  // namespace kiv::dictation
