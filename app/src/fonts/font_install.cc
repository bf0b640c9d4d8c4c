/*
 * Copies a family's files into the user's font folder, registers them, and keeps fonts.json in
 * step. The install and remove commands and the start-up pass share one shape: take the lock of
 * the state folder, load the record, change files and record together, save, release the lock,
 * then announce. The commands choose their error after that, so a failed copy or save does not
 * hold back the announcement.
 */
#include "app/src/fonts/font_install.h"

#include <algorithm>
#include <system_error>

#include "app/src/fonts/font_faces.h"
#include "app/src/online/named_lock.h"  // path_text
#include "app/src/registry/registry.h"
#include "app/src/state/io_error_text.h"
#include "core/src/base/file_io.h"
#include "core/src/platform/folder_lock.h"

namespace kiv::app {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kNoSuchFont = "No such font";

bool file_exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::status(path, ec));
}

void set_values(Registry* registry, const fs::path& source, const fs::path& copy) {
  if (registry == nullptr) return;
  core::Result<std::unique_ptr<RegKey>> key = registry->create(Hive::kCurrentUser, kFontsKey);
  if (!key) return;
  const core::RegistryValue data = core::registry_sz(path_text(copy));
  for (const std::string& name : font_value_names(source)) (void)(*key)->set(name, data);
}

void delete_values(Registry* registry, const fs::path& source) {
  // The key is opened, never created, to delete values.
  if (registry == nullptr || !registry->open(Hive::kCurrentUser, kFontsKey)) return;
  core::Result<std::unique_ptr<RegKey>> key = registry->create(Hive::kCurrentUser, kFontsKey);
  if (!key) return;
  for (const std::string& name : font_value_names(source)) (void)(*key)->remove_value(name);
}

// Whether two files hold the same bytes.
bool same_bytes(const fs::path& a, const fs::path& b) {
  std::error_code ec_a;
  std::error_code ec_b;
  const std::uintmax_t size = fs::file_size(a, ec_a);
  // Files of different length are told apart without reading them. Any failure counts as
  // different, which makes the caller treat the file as not its own.
  if (ec_a || fs::file_size(b, ec_b) != size || ec_b) return false;
  const core::Result<std::string> bytes_a = core::read_file_bytes(a, size);
  const core::Result<std::string> bytes_b = core::read_file_bytes(b, size);
  return bytes_a && bytes_b && *bytes_a == *bytes_b;
}

FontsReply overview(const FontWork& work) { return font_overview(work.catalogue, work.state); }

// The folder of fonts.json, whose lock every change of the record holds
// from its load to its save, in this process and in every other.
fs::path state_folder(const FontWork& work) { return work.state.path().parent_path(); }

core::Error not_recorded(const FontWork& work, const FontFamily& family, const core::Error& error) {
  return core::Error{error.code, "Couldn't record the change of " + family.name + " in " +
                                     path_text(work.state.path()) + ": " + io_error_text(error)};
}

}  // namespace

// One bad file does not stop the rest and nothing is rolled back: the files that worked stay
// copied and registered, and the caller learns from the result that the family is incomplete.
FamilyCopies install_font_file(const FontWork& work, const fs::path& folder, const std::vector<fs::path>& paths) {
  std::error_code ignored;
  fs::create_directories(folder, ignored);
  FamilyCopies copies;
  for (const fs::path& path : paths) {
    const fs::path copy = folder / path.filename();
    if (!file_exists(copy)) {
      if (!work.system.copy_font(path, copy)) {
        copies.failed = true;
        continue;
      }
    } else if (!same_bytes(path, copy)) {
      // Not ours, or a damaged copy: left as it is, and neither registered
      // nor recorded.
      copies.foreign.push_back(file_name_text(copy));
      continue;
    }
    // Reached by a fresh copy and by an identical file already in place, so installing again puts
    // back values or a table entry that were lost.
    set_values(work.registry, path, copy);
    work.system.add_font(copy);
  }
  return copies;
}

std::vector<std::string> font_value_names(const fs::path& path) {
  core::Result<std::string> bytes = core::read_file_bytes(path);
  if (!bytes) return {};
  std::vector<std::string> names;
  for (const FontFace& face : parse_font_faces(core::as_bytes(*bytes))) names.push_back(face.full_name + " (TrueType)");
  return names;
}

core::Result<FontsReply> install_font_family(const FontWork& work, std::string_view name) {
  const FontFamily* family = work.catalogue.find(name);
  if (family == nullptr) return core::Error::missing(std::string(kNoSuchFont));
  FamilyCopies copies;
  core::Status saved;
  {
    const core::HeldFolderLock lock(state_folder(work));
    LoadedFontState state = load_font_state(work.state);
    // Done before copying, so the removal is forgotten even when the copy fails.
    state.value.removed_by_user.erase(family->name);
    copies = install_font_file(work, work.catalogue.user_folder(), family->paths);
    // All or nothing: with one of two files failed or foreign, neither name is added.
    if (copies.all_ours()) state.value.installed_by_kiv.insert(family->file_names.begin(), family->file_names.end());
    saved = save_font_state(work.state, state);
  }
  work.system.announce_change();
  const std::string folder = path_text(work.catalogue.user_folder());
  // A failed copy is reported ahead of a differing file, and both ahead of a failed save; one call
  // returns one error.
  if (copies.failed) return core::Error::io("Couldn't copy " + family->name + " into " + folder);
  if (!copies.foreign.empty()) {
    return core::Error::invalid("Couldn't install " + family->name + ": " + folder +
                                " already holds a different file named " + copies.foreign.front() +
                                ". Kiv left it as it was.");
  }
  if (!saved) return not_recorded(work, *family, saved.error());
  return overview(work);
}

core::Result<FontsReply> remove_font_family(const FontWork& work, std::string_view name) {
  const FontFamily* family = work.catalogue.find(name);
  if (family == nullptr) return core::Error::missing(std::string(kNoSuchFont));
  core::Status saved;
  {
    const core::HeldFolderLock lock(state_folder(work));
    LoadedFontState state = load_font_state(work.state);
    // paths and file_names run in parallel, so the same index must mean the same file in both.
    for (size_t i = 0; i < family->paths.size(); ++i) {
      const std::string& file_name = family->file_names[i];
      if (!state.value.installed_by_kiv.contains(file_name)) continue;
      const fs::path copy = work.catalogue.user_folder() / family->paths[i].filename();
      // Out of the table before the delete, since Windows can refuse to delete a font file that is
      // in use.
      work.system.remove_font(copy);
      // The value names are read from the shipped file, so they are found even when the copy is
      // gone or damaged.
      delete_values(work.registry, family->paths[i]);
      std::error_code ignored;
      fs::remove(copy, ignored);
      state.value.installed_by_kiv.erase(file_name);
    }
    // Set even when no file was recorded, so the start-up pass also leaves alone a family whose
    // files came from elsewhere and that the user removed here.
    state.value.removed_by_user.insert(family->name);
    saved = save_font_state(work.state, state);
  }
  work.system.announce_change();
  if (!saved) return not_recorded(work, *family, saved.error());
  return overview(work);
}

void install_shipped_fonts(const FontWork& work) {
  {
    const core::HeldFolderLock lock(state_folder(work));
    LoadedFontState state = load_font_state(work.state);
    // One scan before the loop serves all families; copies made in the loop are not in it.
    const InstalledFonts found = scan_installed_fonts(work.catalogue, own_font_paths(work.catalogue, state.value));
    for (const FontFamily& family : work.catalogue.families()) {
      // One recorded file is enough to skip the family, so a copy the user deleted by hand is not
      // put back at the next start.
      const bool recorded = std::any_of(family.file_names.begin(), family.file_names.end(),
                                        [&](const std::string& f) { return state.value.installed_by_kiv.contains(f); });
      if (recorded || state.value.removed_by_user.contains(family.name) || found.families.contains(family.name)) {
        continue;
      }
      if (install_font_file(work, work.catalogue.user_folder(), family.paths).all_ours()) {
        state.value.installed_by_kiv.insert(family.file_names.begin(), family.file_names.end());
      }
    }
    // The thread has no one to tell of a failed save; the next start tries
    // again.
    (void)save_font_state(work.state, state);
  }
  work.system.announce_change();
}

}  // namespace kiv::app
