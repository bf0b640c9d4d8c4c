#include "app/src/fonts/font_install.h"

#include <algorithm>
#include <mutex>
#include <system_error>

#include "app/src/fonts/font_faces.h"
#include "app/src/online/named_lock.h"
#include "app/src/registry/registry.h"
#include "core/src/base/file_io.h"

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

FontsReply overview(const FontWork& work) { return font_overview(work.catalogue, work.state); }

}  // namespace

bool install_font_file(const FontWork& work, const fs::path& folder, const std::vector<fs::path>& paths) {
  std::error_code ignored;
  fs::create_directories(folder, ignored);
  bool all_copied = true;
  for (const fs::path& path : paths) {
    const fs::path copy = folder / path.filename();
    if (!file_exists(copy) && !work.system.copy_font(path, copy)) {
      all_copied = false;
      continue;
    }
    set_values(work.registry, path, copy);
    work.system.add_font(copy);
  }
  return all_copied;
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
  bool copied = false;
  {
    std::lock_guard lock(work.catalogue.state_lock());
    LoadedFontState state = load_font_state(work.state);
    state.value.removed_by_user.erase(family->name);
    copied = install_font_file(work, work.catalogue.user_folder(), family->paths);
    if (copied) state.value.installed_by_kiv.insert(family->file_names.begin(), family->file_names.end());
    (void)save_font_state(work.state, state);
  }
  work.system.announce_change();
  if (!copied) {
    return core::Error::io("Couldn't copy " + family->name + " into " + path_text(work.catalogue.user_folder()));
  }
  return overview(work);
}

core::Result<FontsReply> remove_font_family(const FontWork& work, std::string_view name) {
  const FontFamily* family = work.catalogue.find(name);
  if (family == nullptr) return core::Error::missing(std::string(kNoSuchFont));
  {
    std::lock_guard lock(work.catalogue.state_lock());
    LoadedFontState state = load_font_state(work.state);
    for (size_t i = 0; i < family->paths.size(); ++i) {
      const std::string& file_name = family->file_names[i];
      if (!state.value.installed_by_kiv.contains(file_name)) continue;
      const fs::path copy = work.catalogue.user_folder() / family->paths[i].filename();
      work.system.remove_font(copy);
      delete_values(work.registry, family->paths[i]);
      std::error_code ignored;
      fs::remove(copy, ignored);
      state.value.installed_by_kiv.erase(file_name);
    }
    state.value.removed_by_user.insert(family->name);
    (void)save_font_state(work.state, state);
  }
  work.system.announce_change();
  return overview(work);
}

void install_shipped_fonts(const FontWork& work) {
  {
    std::lock_guard lock(work.catalogue.state_lock());
    LoadedFontState state = load_font_state(work.state);
    const InstalledFonts found = scan_installed_fonts(work.catalogue, own_font_paths(work.catalogue, state.value));
    for (const FontFamily& family : work.catalogue.families()) {
      const bool recorded = std::any_of(family.file_names.begin(), family.file_names.end(),
                                        [&](const std::string& f) { return state.value.installed_by_kiv.contains(f); });
      if (recorded || state.value.removed_by_user.contains(family.name) || found.families.contains(family.name)) {
        continue;
      }
      if (install_font_file(work, work.catalogue.user_folder(), family.paths)) {
        state.value.installed_by_kiv.insert(family.file_names.begin(), family.file_names.end());
      }
    }
    (void)save_font_state(work.state, state);
  }
  work.system.announce_change();
}

}  // namespace kiv::app
