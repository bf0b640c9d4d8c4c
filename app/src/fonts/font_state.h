// fonts.json, the font state of the data folder: the file names the
// program copied into the user's fonts folder and the families the user
// removed. Only the install and remove commands and the font thread write
// it, each under the data folder's lock (font_install.h).
//
//   {
//     "installedByKiv": ["HindSiliguri-Bold.ttf", ...],
//     "removedByUser": ["Tiro Bangla"]
//   }
//
// A missing or unreadable file, or one that does not parse (not JSON, a
// wrong type, a key given twice), reads as the empty record; one that does
// not parse is set aside by the next save rather than overwritten.
#pragma once

#include <filesystem>
#include <set>
#include <string>

#include "core/src/base/json_fields.h"
#include "core/src/platform/user_file.h"

namespace kiv::app {

struct FontRecord {
  std::set<std::string> installed_by_kiv;  // file names, exact
  std::set<std::string> removed_by_user;   // family names, exact
  bool operator==(const FontRecord&) const = default;
};

// The record and the state the file was found in, which the save needs.
using LoadedFontState = core::Loaded<FontRecord>;

LoadedFontState load_font_state(const core::UserFile& file);

// Pretty-printed with a two-space indent, replacing the file through a
// temporary sibling; a file found damaged is set aside first, and one found
// unreadable is left alone (an error).
core::Status save_font_state(const core::UserFile& file, const LoadedFontState& state);

}  // namespace kiv::app

namespace kiv::core::json {
template <>
struct RecordTable<app::FontRecord> {
  static constexpr std::string_view kName = "Record";
  static constexpr bool kStrictArray = false;
  static std::span<const FieldDef<app::FontRecord>> fields();
};
}  // namespace kiv::core::json
