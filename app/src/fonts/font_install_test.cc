#include "app/src/fonts/font_install.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "app/src/testing/font_folders.h"

namespace kiv::app {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using testing::font_bytes;
using testing::named_face;
using testing::write_font;
using Names = std::set<std::string>;

class FontInstallTest : public testing::FontFoldersTest {
 protected:
  // The base class goes first, as ship needs its folders. One family has two files and one has a
  // single file, so partly failed installs can be tested too.
  void SetUp() override {
    FontFoldersTest::SetUp();
    ship("Hind-Bold.ttf", "Hind Siliguri", "Hind Siliguri Bold");
    ship("Hind-Regular.ttf", "Hind Siliguri", "Hind Siliguri Regular");
    ship("Tiro.ttf", "Tiro Bangla", "Tiro Bangla Regular");
  }

  std::string install(std::string_view name) { return outcome(install_font_family(work(), name)); }
  std::string remove(std::string_view name) { return outcome(remove_font_family(work(), name)); }
  // Folds a result into one string, so a single comparison checks both success and the exact error
  // text.
  static std::string outcome(const core::Result<FontsReply>& r) { return r ? "ok" : r.error().detail; }
};

TEST_F(FontInstallTest, TheStatusTableStepByStep) {
  // First start: both families are installed.
  install_shipped_fonts(work());
  EXPECT_EQ(statuses(), (std::map<std::string, std::string>{{"Hind Siliguri", "installedByKiv"},
                                                             {"Tiro Bangla", "installedByKiv"}}));
  EXPECT_EQ(record().installed_by_kiv, (Names{"Hind-Bold.ttf", "Hind-Regular.ttf", "Tiro.ttf"}));
  EXPECT_EQ(font_value("Hind Siliguri Bold (TrueType)"), (user() / "Hind-Bold.ttf").string());
  EXPECT_EQ(font_value("Tiro Bangla Regular (TrueType)"), (user() / "Tiro.ttf").string());
  EXPECT_TRUE(fs::exists(user() / "Hind-Regular.ttf"));

  // Removed: copies and values gone, the name remembered.
  EXPECT_EQ(remove("Hind Siliguri"), "ok");
  EXPECT_EQ(statuses()["Hind Siliguri"], "removed");
  EXPECT_FALSE(fs::exists(user() / "Hind-Bold.ttf"));
  EXPECT_EQ(font_value("Hind Siliguri Bold (TrueType)"), std::nullopt);
  EXPECT_EQ(record(), (FontRecord{{"Tiro.ttf"}, {"Hind Siliguri"}}));

  // A later start leaves it alone, and leaves Tiro (recorded) alone.
  system_.clear();
  install_shipped_fonts(work());
  EXPECT_THAT(system_.calls(), ElementsAre("announce"));
  EXPECT_EQ(statuses()["Hind Siliguri"], "removed");

  // Installing brings it back and forgets the removal.
  EXPECT_EQ(install("Hind Siliguri"), "ok");
  EXPECT_EQ(record(), (FontRecord{{"Hind-Bold.ttf", "Hind-Regular.ttf", "Tiro.ttf"}, {}}));

  // fonts.json deleted, the copies kept: found on the PC, nothing copied.
  fs::remove(state_path());
  EXPECT_EQ(statuses(), (std::map<std::string, std::string>{{"Hind Siliguri", "alreadyInstalled"},
                                                             {"Tiro Bangla", "alreadyInstalled"}}));
  system_.clear();
  install_shipped_fonts(work());
  EXPECT_THAT(system_.calls(), ElementsAre("announce"));
  // Families found on the PC are skipped, not adopted, so the record stays empty.
  EXPECT_EQ(record(), FontRecord{});

  // Removing a family the program did not record deletes nothing.
  EXPECT_EQ(remove("Tiro Bangla"), "ok");
  EXPECT_TRUE(fs::exists(user() / "Tiro.ttf"));
  EXPECT_EQ(statuses()["Tiro Bangla"], "removed");
  install_shipped_fonts(work());
  EXPECT_EQ(statuses()["Tiro Bangla"], "removed");
  // The copy left in place has the shipped bytes, so this install adopts it without copying, and a
  // later removal would delete it.
  EXPECT_EQ(install("Tiro Bangla"), "ok");
  EXPECT_EQ(statuses()["Tiro Bangla"], "installedByKiv");
}

TEST_F(FontInstallTest, TheThreadSkipsFamiliesFoundOrPartlyRecorded) {
  // The file name matches nothing shipped; the family is found by the name inside the font.
  write_font(system() / "Other-Hind.ttf", font_bytes(named_face("Hind Siliguri")));
  core::testing::write(state_path(), R"({"installedByKiv":["Tiro.ttf"]})");  // its copy is missing
  install_shipped_fonts(work());
  EXPECT_THAT(system_.calls(), ElementsAre("announce"));
  // The user folder is made by install_font_file, so its absence shows that no family got that
  // far.
  EXPECT_FALSE(fs::exists(user()));
}

TEST_F(FontInstallTest, ACollectionGivesOneValuePerFaceAtOneCopy) {
  write_font(fonts() / "Trio.ttc", testing::collection_bytes({named_face("Trio", "Trio One"), named_face("Trio", "Trio Two"),
                                                             named_face("Trio", "Trio Three")}));
  EXPECT_THAT(font_value_names(fonts() / "Trio.ttc"),
              ElementsAre("Trio One (TrueType)", "Trio Two (TrueType)", "Trio Three (TrueType)"));
  EXPECT_EQ(install("Trio"), "ok");
  EXPECT_EQ(font_value_count(), 3u);
  for (const char* name : {"Trio One (TrueType)", "Trio Two (TrueType)", "Trio Three (TrueType)"}) {
    EXPECT_EQ(font_value(name), (user() / "Trio.ttc").string()) << name;
  }
  EXPECT_EQ(remove("Trio"), "ok");
  // All three go: the removal takes the names from the shipped collection, not from what it finds
  // in the registry.
  EXPECT_EQ(font_value_count(), 0u);
  EXPECT_FALSE(fs::exists(user() / "Trio.ttc"));
}

TEST_F(FontInstallTest, EachOperationThatFoundItsFamilyAnnouncesOnce) {
  EXPECT_EQ(install("Tiro Bangla"), "ok");
  EXPECT_THAT(system_.calls(), ElementsAre("copy Tiro.ttf", "add " + (user() / "Tiro.ttf").string(), "announce"));
  system_.clear();
  EXPECT_EQ(remove("Tiro Bangla"), "ok");
  EXPECT_THAT(system_.calls(), ElementsAre("remove " + (user() / "Tiro.ttf").string(), "announce"));
  system_.clear();
  install_shipped_fonts(work());  // installs Hind only
  // Hind has two files, yet there is one announcement: it is made per operation, not per file.
  EXPECT_EQ(system_.announcements(), 1);
  system_.clear();
  install_shipped_fonts(work());  // nothing left to do
  EXPECT_THAT(system_.calls(), ElementsAre("announce"));
}

TEST_F(FontInstallTest, ANameInAnotherCaseIsNoSuchFontAndChangesNothing) {
  // The record starts with a removal that a looser match on install would erase, and the file is
  // later compared byte for byte.
  core::testing::write(state_path(), R"({"removedByUser":["Tiro Bangla"]})");
  const std::string before = core::testing::read(state_path());
  EXPECT_EQ(install("tiro bangla"), "No such font");
  EXPECT_EQ(remove("TIRO BANGLA"), "No such font");
  EXPECT_EQ(remove(""), "No such font");
  EXPECT_EQ(core::testing::read(state_path()), before);
  EXPECT_TRUE(system_.calls().empty());
}

TEST_F(FontInstallTest, AFailedCopyKeepsWhatWasMadeAndRecordsNothing) {
  // Starts as removed, so the empty record below shows two things: the removal is forgotten
  // although a copy failed, and the bold file that was copied is not recorded.
  core::testing::write(state_path(), R"({"removedByUser":["Hind Siliguri"]})");
  system_.fail_copy("Hind-Regular.ttf");
  EXPECT_EQ(install("Hind Siliguri"), "Couldn't copy Hind Siliguri into " + user().string());
  EXPECT_EQ(record(), FontRecord{});
  EXPECT_TRUE(fs::exists(user() / "Hind-Bold.ttf"));
  EXPECT_FALSE(fs::exists(user() / "Hind-Regular.ttf"));
  EXPECT_EQ(font_value("Hind Siliguri Bold (TrueType)"), (user() / "Hind-Bold.ttf").string());
  EXPECT_EQ(font_value("Hind Siliguri Regular (TrueType)"), std::nullopt);
  EXPECT_EQ(system_.announcements(), 1);
  // The copy made is found on the PC now.
  EXPECT_EQ(statuses()["Hind Siliguri"], "alreadyInstalled");
  // With no copy at all the family is removed.
  system_.fail_copy("Tiro.ttf");
  EXPECT_EQ(install("Tiro Bangla"), "Couldn't copy Tiro Bangla into " + user().string());
  // The status comes from finding neither a copy nor a record, not from removedByUser, which is
  // empty here.
  EXPECT_EQ(statuses()["Tiro Bangla"], "removed");
  EXPECT_EQ(system_.announcements(), 2);
}

TEST_F(FontInstallTest, InstallingTwiceCopiesOnceAndRegistersAgain) {
  EXPECT_EQ(install("Tiro Bangla"), "ok");
  system_.clear();
  EXPECT_EQ(install("Tiro Bangla"), "ok");
  // No copy this time, as the bytes in place are identical, but the registration is repeated.
  EXPECT_THAT(system_.calls(), ElementsAre("add " + (user() / "Tiro.ttf").string(), "announce"));
  EXPECT_EQ(record().installed_by_kiv, Names{"Tiro.ttf"});
}

TEST_F(FontInstallTest, AFileInPlaceIsOursOnlyWithTheShippedBytes) {
  // The user's own file of the same name: reported, and never registered,
  // recorded or deleted, by the command or by the thread.
  write_font(user() / "Tiro.ttf", font_bytes(named_face("Users Own")));
  const std::string own = core::testing::read(user() / "Tiro.ttf");
  const std::string refused = "Couldn't install Tiro Bangla: " + user().string() +
                              " already holds a different file named Tiro.ttf. Kiv left it as it was.";
  EXPECT_EQ(install("Tiro Bangla"), refused);
  // The file in place names another family, so the scan does not find Tiro Bangla, and the
  // start-up pass tries it and meets the same refusal.
  install_shipped_fonts(work());
  EXPECT_EQ(font_value("Tiro Bangla Regular (TrueType)"), std::nullopt);
  EXPECT_FALSE(record().installed_by_kiv.contains("Tiro.ttf"));
  EXPECT_EQ(remove("Tiro Bangla"), "ok");
  EXPECT_EQ(core::testing::read(user() / "Tiro.ttf"), own);
  // The log was not cleared in this test, so this covers the command, the start-up pass and the
  // removal. The leading :: is needed because testing alone means kiv::app::testing here.
  EXPECT_THAT(system_.calls(), ::testing::Not(::testing::Contains("add " + (user() / "Tiro.ttf").string())));

  // A damaged copy (cut short) is another file too; the family's other
  // file is copied but, as after a failed copy, not recorded.
  fs::remove(state_path());
  const std::string shipped = core::testing::read(fonts() / "Hind-Bold.ttf");
  // The start-up pass above installed Hind too; this copy goes so that the refused install has to
  // make it again.
  fs::remove(user() / "Hind-Regular.ttf");
  core::testing::write(user() / "Hind-Bold.ttf", shipped.substr(0, shipped.size() / 2));
  EXPECT_EQ(install("Hind Siliguri"), "Couldn't install Hind Siliguri: " + user().string() +
                                          " already holds a different file named Hind-Bold.ttf. Kiv left it as it was.");
  EXPECT_EQ(record().installed_by_kiv, Names{});
  // The very bytes the program ships count as its own copy.
  core::testing::write(user() / "Hind-Bold.ttf", shipped);
  // Hind-Regular.ttf was copied by the refused install above; with both files now identical to the
  // shipped ones, both are recorded.
  EXPECT_EQ(install("Hind Siliguri"), "ok");
  EXPECT_EQ(record().installed_by_kiv, (Names{"Hind-Bold.ttf", "Hind-Regular.ttf"}));
  EXPECT_EQ(font_value("Hind Siliguri Bold (TrueType)"), (user() / "Hind-Bold.ttf").string());
}

TEST_F(FontInstallTest, AFailedSaveOfTheStateIsTheCommandsFailure) {
  // A file where the data folder should be: fonts.json cannot be written.
  core::testing::write(data(), "");
  // The lack of a data folder does not stop the operation earlier: the error returned is that of
  // the save, with the system's own text.
  const auto failed = ::testing::AllOf(
      ::testing::StartsWith("Couldn't record the change of Tiro Bangla in " + state_path().string() + ": "),
      ::testing::HasSubstr(" (os error "));
  EXPECT_THAT(install("Tiro Bangla"), failed);
  EXPECT_THAT(remove("Tiro Bangla"), failed);
  EXPECT_EQ(system_.announcements(), 2);
}

TEST_F(FontInstallTest, ADamagedStateFileIsSetAsideBeforeTheSave) {
  core::testing::write(state_path(), R"({"installedByKiv": ["Kept.ttf"],)");
  EXPECT_EQ(install("Tiro Bangla"), "ok");
  EXPECT_EQ(core::testing::set_aside_count(state_path()), 1);
  // Kept.ttf is not in the new record: nothing is salvaged from text that does not parse.
  EXPECT_EQ(record().installed_by_kiv, Names{"Tiro.ttf"});
}

TEST_F(FontInstallTest, WithoutARegistryTheFilesAreStillInstalled) {
  FontWork no_registry = work();
  no_registry.registry = nullptr;
  EXPECT_TRUE(install_font_family(no_registry, "Tiro Bangla"));
  EXPECT_TRUE(fs::exists(user() / "Tiro.ttf"));
  EXPECT_TRUE(remove_font_family(no_registry, "Tiro Bangla"));
  EXPECT_FALSE(fs::exists(user() / "Tiro.ttf"));
}

TEST_F(FontInstallTest, TheThreadRacingInstallsAndRemovesKeepsEveryRecordedName) {
  // In this test these families are installed by install_shipped_fonts alone, so a missing one
  // points to a lost save.
  for (int i = 0; i < 4; ++i) ship("Extra" + std::to_string(i) + ".ttf", "Extra " + std::to_string(i));
  // Three threads load, change and save the same fonts.json. Without the lock around the whole
  // sequence, one could save an older record over another's change and a name would be lost.
  const FontWork w = work();
  std::thread installs([&] {
    for (int i = 0; i < 30; ++i) (void)install_font_family(w, "Tiro Bangla");
  });
  std::thread removes([&] {
    for (int i = 0; i < 30; ++i) (void)remove_font_family(w, "Hind Siliguri");
  });
  for (int i = 0; i < 10; ++i) install_shipped_fonts(w);
  installs.join();
  removes.join();
  const FontRecord r = record();
  EXPECT_TRUE(r.installed_by_kiv.contains("Tiro.ttf"));
  // Holds for any order: what a start-up pass installed before the first removal is taken out by
  // it, and a later pass sees the name in removedByUser.
  EXPECT_FALSE(r.installed_by_kiv.contains("Hind-Bold.ttf"));
  EXPECT_TRUE(r.removed_by_user.contains("Hind Siliguri"));
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(r.installed_by_kiv.contains("Extra" + std::to_string(i) + ".ttf")) << i;
}

}  // namespace
}  // namespace kiv::app
