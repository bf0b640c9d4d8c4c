/*
 * Checks family grouping, notes and folder choice with font files written to a scratch folder and
 * with made-up environments. Fixture tests write fonts first, then call build and compare the
 * catalogue flattened by rows into one string per family, so order, files, notes and style label
 * are checked at once. The other tests call the free functions directly with env_of maps or
 * literal names.
 */
#include "app/src/fonts/font_catalogue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/src/testing/font_folders.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::app {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using testing::env_of;
using testing::named_face;
using testing::write_font;

// "name | file, file | about | licence | styles"
std::vector<std::string> rows(const FontCatalogue& catalogue) {
  std::vector<std::string> out;
  for (const FontFamily& f : catalogue.families()) {
    std::string files;
    for (const std::string& name : f.file_names) files += (files.empty() ? "" : ", ") + name;
    out.push_back(f.name + " | " + files + " | " + f.about + " | " + f.licence + " | " + f.styles);
    // The row text shows only file_names, so the parallel paths list is checked for length here.
    EXPECT_EQ(f.paths.size(), f.file_names.size());
  }
  return out;
}

class FontCatalogueTest : public core::testing::ScratchFolder {
 protected:
  // The empty environment keeps the machine's real variables out of the result.
  std::shared_ptr<FontCatalogue> build() { return font_catalogue(dir_ / "fonts", dir_ / "data", env_of({})); }
};

TEST_F(FontCatalogueTest, GroupsFilesIntoFamilies) {
  const fs::path fonts = dir_ / "fonts";
  write_font(fonts / "Hind-Regular.ttf", testing::font_bytes(named_face("Hind Siliguri", "Hind Siliguri Regular")));
  write_font(fonts / "Hind-Bold.ttf", testing::font_bytes(named_face("Hind Siliguri", "Hind Siliguri Bold")));
  testing::FaceSpec variable = named_face("Baloo Da 2");
  // Only one of the two Baloo files is variable, yet the family must read "All weights".
  variable.fvar = true;
  write_font(fonts / "Baloo-A.ttf", testing::font_bytes(named_face("Baloo Da 2")));
  write_font(fonts / "Baloo-B.otf", testing::font_bytes(variable));
  // Covers two rules: an upper-case extension is accepted, and the first face names the group, so
  // "Second" gets no row.
  write_font(fonts / "Pair.TTC", testing::collection_bytes({named_face("Noto Sans Bengali"), named_face("Second")}));
  write_font(fonts / "lower.ttf", testing::font_bytes(named_face("noto sans bengali")));
  // A TrueType version followed by a table count of 9, which would need 12 + 16 * 9 = 156 bytes
  // where six exist. The file yields no face and is listed by its stem.
  write_font(fonts / "Broken.ttf", {0, 1, 0, 0, 0, 9});
  testing::FaceSpec mac_only = named_face("x");
  // This leaves no usable family name, so the stem is taken; the extra dot shows that only the
  // last extension is cut.
  mac_only.names = {testing::raw_name(1, 0, 1, "Mac Family", 0)};
  write_font(fonts / "Mac.Named.ttf", testing::font_bytes(mac_only));
  // These hold the same kind of font bytes as the listed files, so only their names keep them out.
  for (const char* skipped : {"a.ttf2", "readme", ".ttf", "noext", "notes.txt"}) {
    write_font(fonts / skipped, testing::font_bytes(named_face("Skipped")));
  }
  write_font(fonts / "sub" / "Deep.ttf", testing::font_bytes(named_face("Deep")));

  const std::shared_ptr<FontCatalogue> catalogue = build();
  // Rows come in byte order: upper-case N (0x4E) puts "Noto Sans Bengali" before "noto sans
  // bengali" (0x6E), which is a separate family without notes.
  EXPECT_THAT(rows(*catalogue),
              ElementsAre("Baloo Da 2 | Baloo-A.ttf, Baloo-B.otf | Rounded and playful. Good for headings and "
                          "posters. | SIL Open Font License | All weights",
                          "Broken | Broken.ttf |  | Open licence | 1 style",
                          "Hind Siliguri | Hind-Bold.ttf, Hind-Regular.ttf | Friendly and very readable on screens. "
                          "| SIL Open Font License | 2 styles",
                          "Mac.Named | Mac.Named.ttf |  | Open licence | 1 style",
                          "Noto Sans Bengali | Pair.TTC | Google's clean, modern font. Great for documents and the "
                          "web. | SIL Open Font License | 1 style",
                          "noto sans bengali | lower.ttf |  | Open licence | 1 style"));
  EXPECT_EQ(catalogue->families()[0].paths, (std::vector<fs::path>{fonts / "Baloo-A.ttf", fonts / "Baloo-B.otf"}));
  EXPECT_EQ(catalogue->state_path(), dir_ / "data" / "fonts.json");
  EXPECT_NE(catalogue->find("Hind Siliguri"), nullptr);
  EXPECT_EQ(catalogue->find("hind siliguri"), nullptr);
}

TEST_F(FontCatalogueTest, ThreeFilesAreThreeStyles) {
  for (const char* name : {"c.ttf", "a.ttf", "b.ttf"}) {
    write_font(dir_ / "fonts" / name, testing::font_bytes(named_face("Tiro Bangla")));
  }
  EXPECT_THAT(rows(*build()), ElementsAre("Tiro Bangla | a.ttf, b.ttf, c.ttf | Traditional book style, with "
                                          "italics. | SIL Open Font License | 3 styles"));
}

TEST_F(FontCatalogueTest, NoFontsFolderHasNoFamilies) { EXPECT_TRUE(build()->families().empty()); }

TEST(FontFolders, UserAndSystemFoldersByTheEnvironment) {
  EXPECT_EQ(user_fonts_folder(env_of({{"LOCALAPPDATA", "/l"}, {"HOME", "/h"}})), fs::path("/l/Microsoft/Windows/Fonts"));
#ifdef _WIN32
  // No fontconfig: without LOCALAPPDATA the folder is Windows' own name.
  EXPECT_EQ(user_fonts_folder(env_of({{"HOME", "/h"}})), fs::path("Microsoft/Windows/Fonts"));
  // Paths compare by component, so the forward slashes here match the backslash in the code.
  EXPECT_EQ(system_fonts_folder(env_of({})), fs::path("C:/Windows/Fonts"));
#else
  EXPECT_EQ(user_fonts_folder(env_of({{"HOME", "/h"}})), fs::path("/h/.local/share/fonts"));
  EXPECT_EQ(user_fonts_folder(env_of({{"HOME", "/h"}, {"XDG_DATA_HOME", "/x"}})), fs::path("/x/fonts"));
  EXPECT_EQ(system_fonts_folder(env_of({})), fs::path("/usr/share/fonts"));
#endif
  // A relative HOME is passed over rather than joined to the working folder.
  EXPECT_EQ(user_fonts_folder(env_of({{"HOME", "relative"}})), fs::path("Microsoft/Windows/Fonts"));
  EXPECT_EQ(user_fonts_folder(env_of({})), fs::path("Microsoft/Windows/Fonts"));
  EXPECT_EQ(system_fonts_folder(env_of({{"WINDIR", "/w"}})), fs::path("/w/Fonts"));
}

TEST(FamilyNotes, ExactNamesOnly) {
  EXPECT_EQ(family_notes("Siyam Rupali").licence, "GPL with font exception");
  EXPECT_EQ(family_notes("Kalpurush").about, "The classic font many Bangla readers know.");
  // A wrong letter case or a trailing space gets the fallback notes: no description and a generic
  // licence line.
  EXPECT_EQ(family_notes("kalpurush").about, "");
  EXPECT_EQ(family_notes("Kalpurush ").licence, "Open licence");
}

}  // namespace
}  // namespace kiv::app
