#include "app/src/state/stored_settings.h"

#include "core/src/base/file_io.h"

namespace kiv::app {

core::Settings read_settings_file(const std::filesystem::path& data_folder) {
  return parse_settings_file(data_folder / kSettingsFile);
}

core::Settings parse_settings_file(const std::filesystem::path& path) {
  const core::FileText file = core::read_text_file(path);
  if (!file.ok()) return core::default_settings();
  return core::read_settings_or_default(file.text);
}

}  // namespace kiv::app
