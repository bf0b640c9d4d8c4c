/*
 * Walks the user's and the system's fonts folders into one list of paths, then opens each file
 * outside the program's own copies and collects its family names. One file may hold several faces,
 * and each is judged by itself.
 */
#include "app/src/fonts/font_scan.h"

#include <system_error>

#include "app/src/fonts/font_faces.h"

namespace kiv::app {

namespace fs = std::filesystem;

namespace {

// `left` counts down the entries the walk may still list.
void walk_font_folder(const fs::path& folder, std::vector<fs::path>& out, int depth, size_t& left) {
  std::error_code ec;
  // A listing error ends this folder only and keeps what was found so far. left is shared by
  // reference with the subfolders, so one count bounds the whole tree.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end && left > 0; it.increment(ec)) {
    --left;
    const fs::directory_entry& entry = *it;
    std::error_code kind;
    // Links have to be sorted out first, because is_directory follows them and would let the walk
    // into a linked folder.
    if (entry.is_symlink(kind)) {
      // A link to a font file is read like the file; one to a folder is
      // passed over.
      if (!fs::is_directory(entry.path(), kind) && is_font_file(entry.path())) out.push_back(entry.path());
    } else if (entry.is_directory(kind)) {
      if (depth < kMaxFontFolderDepth) walk_font_folder(entry.path(), out, depth + 1, left);
    } else if (is_font_file(entry.path())) {
      out.push_back(entry.path());
    }
  }
}

}  // namespace

void find_font_files(const fs::path& folder, std::vector<fs::path>& out, size_t max_entries) {
  walk_font_folder(folder, out, 0, max_entries);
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
    // Paths are compared as written. Both sides start from user_folder(), so they match.
    if (own.contains(path)) continue;
    for (FontFace& face : read_font_faces(path)) {
      // Copies the name before the next line moves it away.
      if (face.covers_bangla) found.bangla_families.insert(face.family);
      found.families.insert(std::move(face.family));
    }
  }
  return found;
}

}  // namespace kiv::app
