// Reading the three user files that the companion program writes for the
// engine (settings.json, user-dictionary.json, english-words.json) with
// their change stamps. A host that may not open the user folder (a sandboxed
// application) reads the copies the companion program keeps in the registry
// mirror instead; only refused access leads there, so in an ordinary
// process a missing file stays missing. Nothing here reports an error: the
// caller falls back to its defaults. Any thread may call these.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/src/platform/file_store.h"
#include "core/src/platform/user_file.h"
#include "core/src/platform/registry_mirror.h"

namespace kiv::core {

// Below the current user's root. A value named like the file holds its text;
// the value of that name with ".stamp" appended holds the copy's time.
inline constexpr std::string_view kSharedKeyPath = "Software\\Quorlen\\Kiv\\Shared";
inline constexpr std::string_view kStampSuffix = ".stamp";

// Opened for reading for one read and closed when released.
Result<std::unique_ptr<RegistryKey>> open_shared_key(const RegistryMirror& mirror);

// The file's text; on refused access the mirror's string value named like
// the file. None for every other failure.
std::optional<std::string> store_read(const FileStore& files, const RegistryMirror& mirror,
                                      const std::filesystem::path& path);
// The same read, telling why there is no text: Missing (no file), Damaged
// or Unreadable (file_state() of the failure). Refused access without a
// mirror value is Unreadable: a file may well be there.
UserText store_read_state(const FileStore& files, const RegistryMirror& mirror,
                          const std::filesystem::path& path);

// The file's last-write time; on refused access the mirror's ".stamp" value.
std::optional<Stamp> store_stamp(const FileStore& files, const RegistryMirror& mirror,
                                 const std::filesystem::path& path);

}  // namespace kiv::core
