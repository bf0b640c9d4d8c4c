// File helpers of the on-screen keyboard that the engine's file layer does
// not offer.
#pragma once

#include <filesystem>
#include <string_view>

#include "core/src/base/result.h"

namespace kiv::osk {

// A path from UTF-8 text, whatever the system's narrow code page.
std::filesystem::path path_from_utf8(std::string_view text);

// Creates the file or empties an existing one, and writes every byte. The
// folder is not created. For files a person does not keep (the key dump):
// user files go through core::replace_file.
core::Status write_file_in_place(const std::filesystem::path& path, std::string_view content);

}  // namespace kiv::osk
