/*
 * Loads the font record, scans the PC's fonts folders and weighs the two for each catalogue
 * family, then writes the result as JSON. The order matters: the record gives the paths of the
 * program's own copies, and the scan needs those to leave them out. What the scan found then
 * serves twice, for the statuses and for the list of other families. The field tables drive the
 * JSON, so their row order is the key order sent.
 */
#include "app/src/fonts/font_overview.h"

#include <system_error>

#include "app/src/fonts/font_faces.h"
#include "app/src/online/named_lock.h"

namespace kiv::core::json {
std::span<const FieldDef<app::FamilyReply>> RecordTable<app::FamilyReply>::fields() {
  using app::FamilyReply;
  using app::FontFamily;
  // The nested rows lift the members of family up beside status, so the JSON object of a family is
  // flat.
  static const FieldDef<FamilyReply> k[] = {
      nested_field<&FamilyReply::family, &FontFamily::name>("name"),
      nested_field<&FamilyReply::family, &FontFamily::file_names>("fileNames"),
      nested_field<&FamilyReply::family, &FontFamily::about>("about"),
      nested_field<&FamilyReply::family, &FontFamily::licence>("licence"),
      nested_field<&FamilyReply::family, &FontFamily::styles>("styles"),
      field<&FamilyReply::status>("status"),
  };
  return k;
}
std::span<const FieldDef<app::FontsReply>> RecordTable<app::FontsReply>::fields() {
  static const FieldDef<app::FontsReply> k[] = {
      field<&app::FontsReply::families>("families"),
      field<&app::FontsReply::other>("other"),
      field<&app::FontsReply::folder>("folder"),
  };
  return k;
}
}  // namespace kiv::core::json

namespace kiv::app {

namespace fs = std::filesystem;

FontStatus font_status(const FontCatalogue& catalogue, const FontFamily& family, const FontRecord& record,
                       const InstalledFonts& found) {
  bool ours = true;
  for (const std::string& name : family.file_names) {
    std::error_code ec;
    // One file missing from the record or the folder is enough to lose the status. symlink_status
    // looks at the entry itself, so a link counts even when its target is gone, and with ec a
    // failed lookup does not throw.
    if (!record.installed_by_kiv.contains(name) ||
        !fs::exists(fs::symlink_status(catalogue.user_folder() / path_from_text(name), ec))) {
      ours = false;
      break;
    }
  }
  if (ours) return FontStatus::kInstalledByKiv;
  // The scan passed over recorded copies, so a half-installed family does not count as found
  // through its own remaining file. A removal by the user outweighs a font found elsewhere.
  if (!record.removed_by_user.contains(family.name) && found.families.contains(family.name)) {
    return FontStatus::kAlreadyInstalled;
  }
  return FontStatus::kRemoved;
}

FontsReply font_overview(const FontCatalogue& catalogue, const core::UserFile& state_file) {
  const FontRecord record = load_font_state(state_file).value;
  const InstalledFonts found = scan_installed_fonts(catalogue, own_font_paths(catalogue, record));
  FontsReply reply;
  reply.families.reserve(catalogue.families().size());
  for (const FontFamily& family : catalogue.families()) {
    reply.families.push_back({family, font_status(catalogue, family, record, found)});
  }
  for (const std::string& name : found.bangla_families) {
    // bangla_families is an ordered set, so other comes out ascending and without duplicates.
    if (!name.starts_with('.') && catalogue.find(name) == nullptr) reply.other.push_back(name);
  }
  reply.folder = path_text(catalogue.user_folder());
  return reply;
}

std::string fonts_reply_json(const FontsReply& reply) { return core::json::write_text(reply); }

}  // namespace kiv::app
