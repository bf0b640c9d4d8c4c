// The font catalogue: the Bangla font families the program carries in its
// fonts folder, each with its files, description, licence line and style
// count, and where the user's and the system's fonts live.
//
// Built once per process, through AppState's `catalogue` cell (its first
// user builds it: as a rule the font thread at start), and never rebuilt;
// any thread may read it.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/src/platform/user_folder.h"

namespace kiv::app {

struct FontFamily {
  std::string name;
  std::vector<std::filesystem::path> paths;  // in the fonts folder, ascending
  std::vector<std::string> file_names;       // the paths' last components
  std::string about;
  std::string licence;
  std::string styles;  // "All weights", "1 style" or "{n} styles"
};

// The user's fonts folder: LOCALAPPDATA + Microsoft\Windows\Fonts when that
// is set; else, on Linux, fontconfig's; else the relative
// Microsoft\Windows\Fonts.
std::filesystem::path user_fonts_folder(const core::EnvLookup& env);
// Fontconfig's folder of the user's fonts: "fonts" in XDG_DATA_HOME or in
// ~/.local/share; none without either.
std::optional<std::filesystem::path> fontconfig_user_folder(const core::EnvLookup& env);
// The system's fonts folder: WINDIR + Fonts when that is set; else
// C:\Windows\Fonts on Windows and /usr/share/fonts on Linux.
std::filesystem::path system_fonts_folder(const core::EnvLookup& env);

// The description and licence line of a family, by its exact name.
struct FamilyNotes {
  std::string_view about;
  std::string_view licence;
};
FamilyNotes family_notes(std::string_view family);

class FontCatalogue {
 public:
  FontCatalogue(std::vector<FontFamily> families, std::filesystem::path state_path,
                std::filesystem::path user_folder, std::filesystem::path system_folder)
      : families_(std::move(families)),
        state_path_(std::move(state_path)),
        user_folder_(std::move(user_folder)),
        system_folder_(std::move(system_folder)) {}

  // In ascending byte order of their names, which are unique.
  const std::vector<FontFamily>& families() const { return families_; }
  // The family of exactly this name (letter case counts), or null.
  const FontFamily* find(std::string_view name) const;

  const std::filesystem::path& state_path() const { return state_path_; }  // fonts.json
  const std::filesystem::path& user_folder() const { return user_folder_; }
  const std::filesystem::path& system_folder() const { return system_folder_; }

 private:
  std::vector<FontFamily> families_;
  std::filesystem::path state_path_;
  std::filesystem::path user_folder_;
  std::filesystem::path system_folder_;
};

// Lists the fonts folder (one level) and groups its font files by the
// family of their first face, or their stem when they have no face. A
// folder that cannot be listed gives no families. fonts.json lies in the
// data folder; the two font folders come from `env`.
std::shared_ptr<FontCatalogue> font_catalogue(const std::filesystem::path& fonts_folder, const std::filesystem::path& data_folder,
                             const core::EnvLookup& env);

}  // namespace kiv::app
