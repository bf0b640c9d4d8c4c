/*
 * Builds the list of font families from one pass over a folder, and picks the font folders from
 * environment lookups. Files that pass is_font_file are read for their faces and gathered in a map
 * under a family key; each group then becomes one FontFamily with sorted paths, notes and a style
 * label. The finished list moves into a shared FontCatalogue together with the state path and both
 * font folders. The environment is read during the build, so later changes to it do not reach the
 * catalogue.
 */
#include "app/src/fonts/font_catalogue.h"

#include <algorithm>
#include <map>
#include <system_error>

#include "app/src/fonts/font_faces.h"

namespace kiv::app {

namespace fs = std::filesystem;

namespace {

struct Notes {
  std::string_view family;
  FamilyNotes notes;
};

constexpr std::string_view kOpenFontLicense = "SIL Open Font License";

// The views point at string literals, so a FamilyNotes taken from here stays valid for the whole
// run.
constexpr Notes kNotes[] = {
    {"Kalpurush", {"The classic font many Bangla readers know.", kOpenFontLicense}},
    {"Siyam Rupali", {"Another classic, light and clear.", "GPL with font exception"}},
    {"Baloo Da 2", {"Rounded and playful. Good for headings and posters.", kOpenFontLicense}},
    {"Tiro Bangla", {"Traditional book style, with italics.", kOpenFontLicense}},
    {"Hind Siliguri", {"Friendly and very readable on screens.", kOpenFontLicense}},
    {"Noto Sans Bengali", {"Google's clean, modern font. Great for documents and the web.", kOpenFontLicense}},
};

// An empty value counts as unset, so a blank variable falls through to the caller's next choice. A
// relative value is accepted as it stands.
std::optional<fs::path> env_folder(const core::EnvLookup& env, std::string_view name) {
  std::optional<std::string> value = env(name);
  if (!value || value->empty()) return std::nullopt;
  return fs::path(*value);
}

// A variable face wins over the count: two files with one variable among them read "All weights",
// not "2 styles".
std::string styles_text(size_t files, bool variable) {
  if (variable) return "All weights";
  if (files == 1) return "1 style";
  return std::to_string(files) + " styles";
}

struct Group {
  std::vector<fs::path> paths;
  bool variable = false;
};

}  // namespace

fs::path user_fonts_folder(const core::EnvLookup& env) {
  if (std::optional<fs::path> local = env_folder(env, "LOCALAPPDATA")) {
    return *local / "Microsoft" / "Windows" / "Fonts";
  }
#ifndef _WIN32
  if (std::optional<fs::path> fontconfig = fontconfig_user_folder(env)) return *fontconfig;
#endif
  return fs::path("Microsoft") / "Windows" / "Fonts";
}

std::optional<fs::path> fontconfig_user_folder(const core::EnvLookup& env) {
  if (std::optional<fs::path> data = core::absolute_env_path(env, "XDG_DATA_HOME")) return *data / "fonts";
  if (std::optional<fs::path> home = core::absolute_env_path(env, "HOME")) return *home / ".local" / "share" / "fonts";
  return std::nullopt;
}

fs::path system_fonts_folder(const core::EnvLookup& env) {
  if (std::optional<fs::path> windows = env_folder(env, "WINDIR")) return *windows / "Fonts";
#ifdef _WIN32
  return fs::path("C:\\Windows") / "Fonts";
#else
  return "/usr/share/fonts";
#endif
}

FamilyNotes family_notes(std::string_view family) {
  for (const Notes& n : kNotes) {
    if (n.family == family) return n.notes;
  }
  return {"", "Open licence"};
}

const FontFamily* FontCatalogue::find(std::string_view name) const {
  for (const FontFamily& family : families_) {
    if (family.name == name) return &family;
  }
  return nullptr;
}

std::shared_ptr<FontCatalogue> font_catalogue(const fs::path& fonts_folder, const fs::path& data_folder,
                                              const core::EnvLookup& env) {
  // std::map keeps the keys in ascending byte order.
  std::map<std::string, Group> groups;
  std::error_code ec;
  // The error code keeps a missing folder from throwing. An error while stepping also ends the
  // loop, and the groups gathered until then are kept.
  for (fs::directory_iterator it(fonts_folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& path = it->path();
    if (!is_font_file(path)) continue;
    const std::vector<FontFace> faces = read_font_faces(path);
    std::string key;
    if (!faces.empty()) {
      key = faces.front().family;
    } else {
      key = file_name_text(path);
      // is_font_file has accepted this name, so it holds a dot and rfind cannot return npos.
      // Cutting at the last dot turns Mac.Named.ttf into Mac.Named.
      key.resize(key.rfind('.'));
    }
    Group& group = groups[key];
    group.paths.push_back(path);
    // One variable face in any file marks the whole family, and later files cannot clear it.
    group.variable |= std::any_of(faces.begin(), faces.end(), [](const FontFace& f) { return f.variable; });
  }

  std::vector<FontFamily> families;
  families.reserve(groups.size());
  for (auto& [name, group] : groups) {
    FontFamily family;
    family.name = name;
    // Directory order is unspecified. The sort comes before file_names is filled, so both lists
    // share the same index.
    std::sort(group.paths.begin(), group.paths.end());
    family.paths = std::move(group.paths);
    for (const fs::path& path : family.paths) family.file_names.push_back(file_name_text(path));
    const FamilyNotes notes = family_notes(name);
    family.about = notes.about;
    family.licence = notes.licence;
    family.styles = styles_text(family.paths.size(), group.variable);
    families.push_back(std::move(family));
  }
  return std::make_shared<FontCatalogue>(std::move(families), data_folder / "fonts.json", user_fonts_folder(env),
                                         system_fonts_folder(env));
}

}  // namespace kiv::app
