#include "app/src/fonts/font_scan.h"

#include <system_error>

#include "app/src/fonts/font_faces.h"

namespace kiv::app {

namespace fs = std::filesystem;

void find_font_files(const fs::path& folder, std::vector<fs::path>& out, int depth) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& path = it->path();
    std::error_code kind;
    if (fs::is_directory(path, kind)) {
      if (depth < kMaxFontFolderDepth) find_font_files(path, out, depth + 1);
    } else if (is_font_file(path)) {
      out.push_back(path);
    }
  }
}

std::set<fs::path> own_font_paths(const FontCatalogue& catalogue, const FontRecord& record) {
  std::set<fs::path> own;
  for (const std::string& name : record.installed_by_kiv) own.insert(catalogue.user_folder() / path_from_text(name));
  return own;
}

InstalledFonts scan_installed_fonts(const FontCatalogue& catalogue, const std::set<fs::path>& own) {
  std::vector<fs::path> files;
  find_font_files(catalogue.user_folder(), files);
  find_font_files(catalogue.system_folder(), files);
  InstalledFonts found;
  for (const fs::path& path : files) {
    if (own.contains(path)) continue;
    for (FontFace& face : read_font_faces(path)) {
      if (face.covers_bangla) found.bangla_families.insert(face.family);
      found.families.insert(std::move(face.family));
    }
  }
  return found;
}

}  // namespace kiv::app
