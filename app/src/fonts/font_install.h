// Installing the catalogue's families for the current user, without
// administrator rights, and taking them out again. A family's installation
// is a copy of each file in the user's fonts folder, one registry value per
// face under HKCU\Software\Microsoft\Windows NT\CurrentVersion\Fonts, the
// copy added to the system's font table, and its file name in fonts.json.
//
// fonts.json records only the files the program copied, or found already
// in place with the very bytes it ships: a different file of the same name
// (the user's own, or a damaged copy) is left as it is, never registered
// or recorded, so a removal never deletes it.
//
// Three callers: the install and remove commands (task threads, in the
// settings window and in each `kiv-app call`) and the font thread at each
// start of the settings window. Each holds the data folder's lock (the
// lock between processes of core/src/platform/folder_lock.h) from its load
// of fonts.json to its save, and each that finds its work ends by
// announcing the change, also when a copy failed or nothing was installed.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/src/fonts/font_catalogue.h"
#include "app/src/fonts/font_overview.h"
#include "app/src/fonts/font_system.h"
#include "core/src/base/result.h"
#include "core/src/platform/user_file.h"

namespace kiv::app {

class Registry;

inline constexpr std::string_view kFontsKey = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";

// What the operations work with; all of it outlives the call.
struct FontWork {
  const FontCatalogue& catalogue;
  FontSystem& system;
  Registry* registry;      // null: no registry values are written
  core::UserFile state;    // fonts.json
};

// What install_font_file made of a family's files.
struct FamilyCopies {
  bool failed = false;               // a copy failed
  std::vector<std::string> foreign;  // names of files in place that differ from ours
  // Every file is the program's: copied, or found with the shipped bytes.
  bool all_ours() const { return !failed && foreign.empty(); }
};

// Copies each file that the folder does not hold yet, then sets its
// registry values and adds it to the font table; a file already there with
// the shipped bytes is registered the same way. A file that failed to copy,
// or one already there with other bytes (left as it is), gets neither
// values nor a place in the table. Registry and table failures do not
// count.
FamilyCopies install_font_file(const FontWork& work, const std::filesystem::path& folder,
                               const std::vector<std::filesystem::path>& paths);

// "{full name} (TrueType)" for each face of the file, in face order; none
// when it cannot be read. There is no size limit here.
std::vector<std::string> font_value_names(const std::filesystem::path& path);

// The family of exactly this name: out of removedByUser, installed, and,
// when every file is the program's, its files recorded. Errors: "No such
// font" (nothing read, written or announced); "Couldn't copy {family} into
// {folder}" and "Couldn't install {family}: {folder} already holds a
// different file named {file}. ..." (fonts.json saved and the change
// announced all the same); and a failed save of fonts.json, with the
// system's text.
core::Result<FontsReply> install_font_family(const FontWork& work, std::string_view name);

// Takes out the files of the family that fonts.json records (table,
// registry values, the copy) and records the family as removed by the user.
// Files the program did not record are never touched. Errors: "No such
// font", and a failed save of fonts.json (the files are gone all the same).
core::Result<FontsReply> remove_font_family(const FontWork& work, std::string_view name);

// The start-up installation: each family that has no recorded file, was
// not removed by the user and is not found on the PC. Saves fonts.json and
// announces the change even when nothing changed.
void install_shipped_fonts(const FontWork& work);

}  // namespace kiv::app
