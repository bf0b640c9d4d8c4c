/*
 * Copies text into malloc'd buffers and frees them; every maker here ends in into_c_string, so
 * std::free always matches the allocation.
 */
#include "core/src/capi/c_string.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/src/base/json_fields.h"

namespace kiv::core {

char* into_c_string(std::string text) {
  // NULs go before the size is taken: four bytes "a\0b\0" become "ab" in a three-byte buffer.
  text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  if (out == nullptr) std::abort();
  std::memcpy(out, text.data(), text.size());
  out[text.size()] = '\0';
  return out;
}

char* borrowed_to_c_string(std::string_view text) { return into_c_string(std::string(text)); }

void free_c_string(char* s) { std::free(s); }

char* strings_json(std::span<const std::string> texts) {
  return into_c_string(json::write_text(std::vector<std::string>(texts.begin(), texts.end())));
}

}  // namespace kiv::core
