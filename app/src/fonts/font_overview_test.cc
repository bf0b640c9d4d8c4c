/*
 * Checks the folder scan, the status rule and the reply on real font files written to scratch
 * folders. The tests put fonts into the user's and the system's folder, ship catalogue families
 * and, where the status depends on it, write fonts.json by hand. They then call either the scan
 * functions directly or font_overview, which runs load, scan and status rule together.
 */
#include "app/src/fonts/font_overview.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/src/testing/font_folders.h"
#include "core/src/base/file_io.h"

namespace kiv::app {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using testing::font_bytes;
using testing::named_face;
using testing::write_font;

class FontOverviewTest : public testing::FontFoldersTest {
 protected:
  // Writes the raw JSON text, so a test's record passes through the same parser as a real
  // fonts.json.
  void put_record(const std::string& json) { core::testing::write(state_path(), json); }
};

TEST_F(FontOverviewTest, TheScanWalksSixLevelsAndSkipsTheProgramsOwnCopies) {
  fs::path deep = system();
  for (int level = 1; level <= 7; ++level) {
    // Each pass goes one folder deeper and leaves one font there. The walk starts at depth 0 and
    // enters a subfolder while depth is below 6, so it reads d6 at depth 6 and does not enter d7.
    deep /= "d" + std::to_string(level);
    write_font(deep / "f.ttf", font_bytes(named_face("Level " + std::to_string(level))));
  }
  write_font(user() / "Ours.ttf", font_bytes(named_face("Ours")));
  write_font(user() / "Theirs.ttf", font_bytes(named_face("Theirs", "", false)));
  // The content is a valid font, so only the file name can keep it out of the scan.
  write_font(user() / "Theirs.txt", font_bytes(named_face("Text")));
  ship("Ours.ttf", "Ours");

  std::vector<fs::path> files;
  find_font_files(system(), files);
  EXPECT_EQ(files.size(), 6u);

  // The record names Ours.ttf alone. Theirs.ttf lies in the same folder but is not recorded, so it
  // counts as a font from elsewhere.
  const InstalledFonts found = scan_installed_fonts(catalogue(), own_font_paths(catalogue(), {{"Ours.ttf"}, {}}));
  EXPECT_FALSE(found.families.contains("Ours"));
  EXPECT_TRUE(found.families.contains("Theirs"));
  EXPECT_TRUE(found.families.contains("Level 6"));
  EXPECT_FALSE(found.families.contains("Level 7"));
  // Theirs was written with a face that does not cover Bangla: it belongs in families but not in
  // bangla_families.
  EXPECT_FALSE(found.bangla_families.contains("Theirs"));
  EXPECT_FALSE(found.families.contains("Text"));
}

#ifndef _WIN32
TEST_F(FontOverviewTest, TheScanEntersNoLinkedFolder) {
  write_font(user() / "Real.ttf", font_bytes(named_face("Real")));
  fs::create_symlink(user() / "Real.ttf", user() / "Link.ttf");
  // Each link to "." would list the folder again, twelve times over at
  // each of six levels.
  for (int i = 0; i < 12; ++i) fs::create_directory_symlink(".", user() / ("loop" + std::to_string(i)));
  std::vector<fs::path> files;
  find_font_files(user(), files);
  // The link to a font file is listed beside its target. The order is left open because a
  // directory iterator promises none.
  EXPECT_THAT(files, UnorderedElementsAre(user() / "Real.ttf", user() / "Link.ttf"));
  EXPECT_TRUE(scan_installed_fonts(catalogue(), {}).families.contains("Real"));
}
#endif

// The allowance is shared by the whole walk. Were each folder given its own five, five of the
// eight fonts would come back rather than four.
TEST_F(FontOverviewTest, TheWalkListsABoundedNumberOfEntries) {
  for (int i = 0; i < 8; ++i) write_font(system() / "a" / (std::to_string(i) + ".ttf"), font_bytes(named_face("A")));
  std::vector<fs::path> files;
  find_font_files(system(), files, 5);  // the folder "a" and four of its files
  EXPECT_EQ(files.size(), 4u);
}

TEST_F(FontOverviewTest, OtherListsEachBanglaFamilyOnceOutsideTheCatalogue) {
  ship("Hind.ttf", "Hind Siliguri");
  write_font(system() / "a" / "Hind.ttf", font_bytes(named_face("Hind Siliguri")));
  write_font(system() / "Zeta.ttf", font_bytes(named_face("Zeta")));
  write_font(system() / "Alpha.ttf", font_bytes(named_face("Alpha")));
  // A second file of the same family, in the other folder: Alpha must still be listed once.
  write_font(user() / "Alpha2.ttf", font_bytes(named_face("Alpha")));
  write_font(system() / "hidden.ttf", font_bytes(named_face(".Hidden")));
  // Catalogue names are matched exactly, so the lower-case spelling counts as another family
  // although Hind Siliguri is shipped.
  write_font(system() / "lower.ttf", font_bytes(named_face("hind siliguri")));
  write_font(system() / "latin.ttf", font_bytes(named_face("Latin Only", "", false)));
  // Coverage is judged for each face of a collection: Beta is listed, while Latin Two from the
  // same file is not.
  write_font(system() / "pair.ttc", testing::collection_bytes({named_face("Latin Two", "", false), named_face("Beta")}));

  const FontsReply reply = font_overview(catalogue(), work().state);
  // The order is by bytes, which puts capitals before small letters, so "hind siliguri" comes
  // after "Zeta".
  EXPECT_THAT(reply.other, ElementsAre("Alpha", "Beta", "Zeta", "hind siliguri"));
  EXPECT_EQ(reply.folder, user().string());
}

// One family for each way through the rule: Mine has both copies, Half has one of two, Elsewhere
// is only on the PC, Refused is on the PC but was removed by the user, and Never is nowhere.
TEST_F(FontOverviewTest, TheStatusRule) {
  ship("Mine-1.ttf", "Mine");
  ship("Mine-2.ttf", "Mine");
  ship("Half-1.ttf", "Half");
  ship("Half-2.ttf", "Half");
  ship("Elsewhere.ttf", "Elsewhere");
  ship("Refused.ttf", "Refused");
  ship("Never.ttf", "Never");
  for (const char* file : {"Mine-1.ttf", "Mine-2.ttf", "Half-1.ttf"}) {
    // The copies carry the family name x, which shows that the rule goes by recorded file names
    // and does not look inside the fonts.
    write_font(user() / file, font_bytes(named_face("x")));
  }
  write_font(system() / "Elsewhere.ttf", font_bytes(named_face("Elsewhere")));
  write_font(system() / "Refused.ttf", font_bytes(named_face("Refused")));
  write_font(system() / "Half.ttf", font_bytes(named_face("Half")));
  // Mine is also listed as removed. Its recorded and present copies are checked first, so it still
  // counts as installed.
  put_record(R"({"installedByKiv":["Mine-1.ttf","Mine-2.ttf","Half-1.ttf","Half-2.ttf"],)"
             R"("removedByUser":["Refused","Mine"]})");

  // Half's second copy was deleted by hand, but Half is on the PC too.
  EXPECT_EQ(statuses(), (std::map<std::string, std::string>{{"Elsewhere", "alreadyInstalled"},
                                                             {"Half", "alreadyInstalled"},
                                                             {"Mine", "installedByKiv"},
                                                             {"Never", "removed"},
                                                             {"Refused", "removed"}}));
  // Now only the recorded Half-1.ttf is left. The scan passes over it, so Half is no longer found.
  fs::remove(system() / "Half.ttf");
  EXPECT_EQ(statuses()["Half"], "removed");
}

TEST_F(FontOverviewTest, TheReplyKeepsItsKeyOrder) {
  ship("N.ttf", "Noto Sans Bengali");
  write_font(system() / "O.ttf", font_bytes(named_face("Other")));
  // The whole text is compared, which fixes the key order and the compact form alike. The folder
  // goes through the JSON library so that its path is quoted and escaped as in the reply.
  EXPECT_EQ(fonts_reply_json(font_overview(catalogue(), work().state)),
            R"({"families":[{"name":"Noto Sans Bengali","fileNames":["N.ttf"],)"
            R"("about":"Google's clean, modern font. Great for documents and the web.",)"
            R"("licence":"SIL Open Font License","styles":"1 style","status":"removed"}],)"
            R"("other":["Other"],"folder":)" +
                nlohmann::json(core::path_to_utf8(user())).dump() + "}");
}

// No family is shipped here, so the catalogue is empty, yet the scan and the folder path do not
// depend on it.
TEST_F(FontOverviewTest, WithoutAFontsFolderTheRestIsStillAnswered) {
  write_font(system() / "O.ttf", font_bytes(named_face("Other")));
  const FontsReply reply = font_overview(catalogue(), work().state);
  EXPECT_TRUE(reply.families.empty());
  EXPECT_THAT(reply.other, ElementsAre("Other"));
  EXPECT_FALSE(reply.folder.empty());
  EXPECT_FALSE(fs::exists(state_path())) << "fonts_list only reads fonts.json";
}

}  // namespace
}  // namespace kiv::app
