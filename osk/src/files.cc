/*
 * Converts text for paths and environment values and writes whole files, each function standing
 * alone without shared state; a failed write comes back as an error status that names the path.
 */
#include "osk/src/files.h"

#include <fstream>
#include <string>

#include "core/src/base/utf.h"

namespace kiv::osk {

std::filesystem::path path_from_utf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string wtf8_from_utf16(std::u16string_view units) {
  std::string out;
  // Three bytes per unit is the most needed, since a pair makes four bytes from two units.
  out.reserve(units.size() * 3);
  for (size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    const bool high = c >= 0xD800 && c <= 0xDBFF;
    if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    }
    if (c >= 0xD800 && c <= 0xDFFF) {
      // What UTF-8 would write for the unit, were surrogates allowed.
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      core::append_utf8(out, c);
    }
  }
  return out;
}

core::Status write_file_in_place(const std::filesystem::path& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return core::Error::io(path.string() + ": could not be opened for writing");
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  out.close();
  // Closing flushes the buffer, so a write error may first show here; bytes already written stay
  // in the file.
  if (!out) return core::Error::io(path.string() + ": could not be written");
  return {};
}

}  // namespace kiv::osk
