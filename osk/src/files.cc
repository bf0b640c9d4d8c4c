#include "osk/src/files.h"

#include <fstream>
#include <string>

namespace kiv::osk {

std::filesystem::path path_from_utf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

core::Status write_file_in_place(const std::filesystem::path& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return core::Error::io(path.string() + ": could not be opened for writing");
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  out.close();
  if (!out) return core::Error::io(path.string() + ": could not be written");
  return {};
}

}  // namespace kiv::osk
