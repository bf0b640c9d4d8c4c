// The scan of the fonts already on the PC: every font file of the user's
// and the system's fonts folders, six levels of subfolders deep, read
// afresh at each call, leaving out the program's own copies. A link to a
// folder is not followed (a link to "." would have the walk list the same
// folder over and over), and a walk lists a bounded number of entries, so
// that no folder tree can hold it up. Runs on the calling thread; nothing
// is kept between calls.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/src/fonts/font_catalogue.h"
#include "app/src/fonts/font_state.h"

namespace kiv::app {

// How many levels of subfolders below a fonts folder the walk reads.
inline constexpr int kMaxFontFolderDepth = 6;
// How many entries (files and folders) one walk lists at most: many times
// what a fonts folder full of font families holds.
inline constexpr size_t kMaxFontFolderEntries = 100'000;

struct InstalledFonts {
  std::unordered_set<std::string> families;  // every family name found
  std::set<std::string> bangla_families;      // those with a face covering Bangla
};

// Appends the font files of `folder` and of its subfolders down to
// kMaxFontFolderDepth levels, never entering a link to a folder, and stops
// once it has listed `max_entries` entries. A folder that cannot be listed
// adds nothing.
void find_font_files(const std::filesystem::path& folder, std::vector<std::filesystem::path>& out,
                     size_t max_entries = kMaxFontFolderEntries);

// The user fonts folder joined with each file name the record holds.
std::set<std::filesystem::path> own_font_paths(const FontCatalogue& catalogue, const FontRecord& record);

// The user's folder, then the system's; paths in `own` are passed over.
InstalledFonts scan_installed_fonts(const FontCatalogue& catalogue, const std::set<std::filesystem::path>& own);

}  // namespace kiv::app
