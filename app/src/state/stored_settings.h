// The stored settings as every part of the companion program reads them:
// settings.json of the data folder, read afresh on every call and never
// cached. Nothing here fails: a missing, unreadable or invalid file gives
// the default record as a whole, and the file is left as it is.
#pragma once

#include <filesystem>

#include "core/src/platform/file_store.h"
#include "core/src/records/settings.h"

namespace kiv::app {

inline constexpr const char* kSettingsFile = "settings.json";

// settings.json of the data folder, through parse_settings_file.
core::Settings read_settings_file(const core::FileStore& files, const std::filesystem::path& data_folder);
// One settings file: its record, with the defaults for the keys it leaves
// out, or the default record.
core::Settings parse_settings_file(const core::FileStore& files, const std::filesystem::path& path);

}  // namespace kiv::app
