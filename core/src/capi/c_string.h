// Texts handed to callers of the C interface: heap buffers of UTF-8 ending in
// one NUL and holding no other NUL, released with kiv_string_free. Only the
// C interface makes C strings; everything else hands out std::string.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace kiv::core {

// Removes every U+0000, appends one NUL; never returns null (allocation
// failure ends the process).
char* into_c_string(std::string text);
char* borrowed_to_c_string(std::string_view text);
// Releases a string made by these functions; null is ignored.
void free_c_string(char* s);

// A compact JSON array of strings, in list order; "[]" when empty.
char* strings_json(std::span<const std::string> texts);

}  // namespace kiv::core
