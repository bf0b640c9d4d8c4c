// The shared key: copies of the three user files that the text service
// needs, kept in the current user's registry for sandboxed applications that
// may not open the data folder. The engine's user store reads them back
// (core/src/platform/user_store.h).
//
// Per file two values: the file's whole text as a string (named like the
// file) and the moment of the copy in milliseconds since 1970 as a 64-bit
// number (the name with ".stamp" appended); the stamp is the copy's time,
// so copying an unchanged file again still gives a new stamp. There is no
// lock: each value is replaced whole and the last writer wins.
#pragma once

#include <array>
#include <chrono>
#include <filesystem>
#include <string_view>

#include "app/src/registry/registry.h"
#include "core/src/platform/file_store.h"

namespace kiv::app {

inline constexpr std::array<std::string_view, 3> kMirroredFiles = {
    "settings.json", "user-dictionary.json", "english-words.json"};

// Copies a user file that its writer has just replaced into the shared key,
// stamped with `now`. Any other file name (compared exactly) is ignored; a
// file that cannot be read as UTF-8 text, a key that cannot be opened or a
// value that cannot be written leaves the key as it was, silently. The
// stamp is written only after its text, so a reader never takes old text
// under a new stamp.
void mirror_to_shared_key(const core::FileStore& files, const std::filesystem::path& file,
                          Registry& registry, std::chrono::system_clock::time_point now);

// Whole milliseconds since 1970, truncated; 0 before 1970.
uint64_t stamp_millis(std::chrono::system_clock::time_point now);

}  // namespace kiv::app
