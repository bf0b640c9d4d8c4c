// The answer of the font commands: each catalogue family with its status,
// the other Bangla families found on the PC and the user's fonts folder.
// Worked out afresh for each answer from fonts.json and a new scan; runs on
// the calling thread.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "app/src/fonts/font_catalogue.h"
#include "app/src/fonts/font_scan.h"
#include "app/src/fonts/font_state.h"
#include "core/src/base/json_fields.h"

namespace kiv::app {

enum class FontStatus {
  kInstalledByKiv,    // every file recorded and its copy in the user's folder
  kAlreadyInstalled,  // found on the PC by other means, not removed by the user
  kRemoved,           // neither: never installed, failed, or removed
};

// The status rule for one family, given the record and a scan that left
// out the program's own copies.
FontStatus font_status(const FontCatalogue& catalogue, const FontFamily& family, const FontRecord& record,
                       const InstalledFonts& found);

struct FamilyReply {
  FontFamily family;
  FontStatus status = FontStatus::kRemoved;
};

// Sent compact, keys in this order: families (name, fileNames, about,
// licence, styles, status), other, folder.
struct FontsReply {
  std::vector<FamilyReply> families;
  std::vector<std::string> other;  // ascending; no catalogue name, none starting with "."
  std::string folder;              // the user's fonts folder
};

// Loads fonts.json (without changing it), scans the PC and sets each
// family's status.
FontsReply font_overview(const FontCatalogue& catalogue, const core::UserFile& state_file);

std::string fonts_reply_json(const FontsReply& reply);

}  // namespace kiv::app

namespace kiv::core::json {
template <>
struct EnumNames<app::FontStatus> {
  static constexpr std::array<std::string_view, 3> kNames = {"installedByKiv", "alreadyInstalled", "removed"};
};
template <>
struct RecordTable<app::FamilyReply> {
  static constexpr std::string_view kName = "FontFamily";
  static constexpr bool kStrictArray = false;
  static std::span<const FieldDef<app::FamilyReply>> fields();
};
template <>
struct RecordTable<app::FontsReply> {
  static constexpr std::string_view kName = "FontsReply";
  static constexpr bool kStrictArray = false;
  static std::span<const FieldDef<app::FontsReply>> fields();
};
}  // namespace kiv::core::json
