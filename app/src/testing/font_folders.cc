/*
 * Hands the tests one catalogue over the scratch folders, while the font state is loaded through a
 * new UserFile on each call. work() ties that catalogue to the fake font system, the in-memory
 * registry and the state file, and record() and statuses() read the state through it.
 */
#include "app/src/testing/font_folders.h"

#include "core/src/platform/file_store.h"
#include "core/src/platform/registry_mirror.h"

namespace kiv::app::testing {

core::EnvLookup env_of(std::map<std::string, std::string> vars) {
  // The closure owns the map, so the lookup may outlive its maker. A variable set to empty text is
  // still found, unlike an unset one.
  return [vars = std::move(vars)](std::string_view name) -> std::optional<std::string> {
    auto it = vars.find(std::string(name));
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

void FontFoldersTest::ship(const std::string& file, const std::string& family, const std::string& full) {
  write_font(fonts() / file, font_bytes(named_face(family, full)));
}

const std::shared_ptr<FontCatalogue>& FontFoldersTest::shared_catalogue() {
  // The folders and environment are fixed at the first call.
  if (!catalogue_) {
    catalogue_ = font_catalogue(fonts(), data(),
                                env_of({{"LOCALAPPDATA", (dir_ / "local").string()},
                                        {"WINDIR", (dir_ / "windows").string()}}));
  }
  return catalogue_;
}

FontWork FontFoldersTest::work() {
  // The registry goes in by address, so the result must not outlive the fixture.
  return FontWork{catalogue(), system_, &registry_, core::UserFile(core::posix_file_store(), state_path())};
}

FontRecord FontFoldersTest::record() { return load_font_state(work().state).value; }

std::map<std::string, std::string> FontFoldersTest::statuses() {
  std::map<std::string, std::string> out;
  for (const FamilyReply& row : font_overview(catalogue(), work().state).families) {
    out[row.family.name] = std::string(core::json::enum_name(row.status));
  }
  return out;
}

std::optional<std::string> FontFoldersTest::font_value(const std::string& name) const {
  std::optional<core::RegistryValue> value = registry_.get(Hive::kCurrentUser, std::string(kFontsKey), name);
  if (!value) return std::nullopt;
  return core::registry_text(*value);
}

size_t FontFoldersTest::font_value_count() const {
  core::Result<std::unique_ptr<RegKey>> key = registry_.open(Hive::kCurrentUser, kFontsKey);
  // A failed open counts as zero, just like an empty key.
  if (!key) return 0;
  core::Result<std::vector<std::string>> names = (*key)->value_names();
  return names ? names->size() : 0;
}

}  // namespace kiv::app::testing
