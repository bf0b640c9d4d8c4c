/*
 * Reads the settings file and parses its text; a failed read gives the defaults, and the parser
 * falls back to them for text it rejects.
 */
#include "app/src/state/stored_settings.h"

namespace kiv::app {

core::Settings read_settings_file(const core::FileStore& files, const std::filesystem::path& data_folder) {
  return parse_settings_file(files, data_folder / kSettingsFile);
}

core::Settings parse_settings_file(const core::FileStore& files, const std::filesystem::path& path) {
  const core::Result<std::string> text = files.read_text(path);
  if (!text) return core::default_settings();
  return core::read_settings_or_default(*text);
}

}  // namespace kiv::app
