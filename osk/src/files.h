// File helpers of the on-screen keyboard that the engine's file layer does
// not offer.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/src/base/result.h"

namespace kiv::osk {

// A path from UTF-8 text, whatever the system's narrow code page.
std::filesystem::path path_from_utf8(std::string_view text);

// UTF-16 text (an environment value on Windows) as WTF-8: a pair becomes
// its code point, and an unpaired surrogate its own three bytes, so text
// that was not valid stays not valid UTF-8 rather than being mended.
std::string wtf8_from_utf16(std::u16string_view units);

// Creates the file or empties an existing one, and writes every byte. The
// folder is not created. For files a person does not keep (the key dump):
// user files go through core::replace_file.
core::Status write_file_in_place(const std::filesystem::path& path, std::string_view content);

}  // namespace kiv::osk
