// kiv-app with the program's real fonts folder (Noto Sans Bengali from
// Debian beside the other shipped families), installing into fontconfig's
// folder of a test HOME, where fc-list then finds the family.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "app/src/fonts/font_install.h"
#include "app/src/registry/file_backed_registry.h"
#include "core/src/testing/child_process.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::app {
namespace {

namespace fs = std::filesystem;
using core::testing::ChildProcess;
using core::testing::EnvironmentChanges;
using ::testing::HasSubstr;

// Runs the built program as a child process with its home, settings and fonts folders all under
// the scratch folder, so the tests do not touch the real user's fonts.
class FontsProgramTest : public core::testing::ScratchFolder {
 protected:
  fs::path home() const { return dir_ / "home"; }
  fs::path user_fonts() const { return home() / ".local" / "share" / "fonts"; }

  EnvironmentChanges env() const {
    // With LOCALAPPDATA and XDG_DATA_HOME unset, the user's fonts folder falls back to the one
    // under HOME, which is what user_fonts() spells out.
    return EnvironmentChanges{{"HOME", home().string()},
                              {"APPDATA", (dir_ / "appdata").string()},
                              {"XDG_CONFIG_HOME", (dir_ / "config").string()},
                              {"WINDIR", (dir_ / "windows").string()},
                              {"LOCALAPPDATA", std::nullopt},
                              {"XDG_DATA_HOME", std::nullopt},
                              {"XDG_CACHE_HOME", std::nullopt},
                              {"KIV_SITE", "http://127.0.0.1:9"}};
  }

  struct Run {
    std::optional<int> status;
    std::string out;
    std::string err;
  };
  Run run(std::vector<std::string> args) const {
    ChildProcess child(args, env());
    // Closed at once, so a child that reads its input sees the end instead of waiting for more.
    child.close_input();
    Run r;
    r.out = child.read_rest_of_output();
    r.err = child.read_rest_of_errors();
    // Comes after the reads: a child that has filled its output pipe cannot exit until someone
    // empties it.
    r.status = child.wait();
    return r;
  }
  Run call(const std::string& name, const std::string& json = "{}") const {
    return run({KIV_APP_BINARY, "call", name, json});
  }
};

// Follows one family through listing, installing and removing. Each step is a new process, so what
// one step knows of the last comes from the files on disk.
TEST_F(FontsProgramTest, InstallsNotoSansBengaliWhereFontconfigFindsIt) {
  const Run listed = call("fonts_list");
  ASSERT_EQ(listed.status, 0) << listed.err;
  EXPECT_THAT(listed.out, HasSubstr(R"({"name":"Noto Sans Bengali","fileNames":["NotoSansBengali-Bold.ttf",)"
                                    R"("NotoSansBengali-Regular.ttf"],"about":"Google's clean, modern font.)"));
  // The status "removed" also covers a family that was never installed, as here in a fresh home.
  EXPECT_THAT(listed.out, HasSubstr(R"("styles":"2 styles","status":"removed"})"));
  EXPECT_THAT(listed.out, HasSubstr(R"("folder":")" + user_fonts().string() + "\"}"));

  const Run installed = call("font_install", R"({"name":"Noto Sans Bengali"})");
  ASSERT_EQ(installed.status, 0) << installed.err;
  EXPECT_THAT(installed.out, HasSubstr(R"("styles":"2 styles","status":"installedByKiv"})"));
  const std::string copy = (user_fonts() / "NotoSansBengali-Regular.ttf").string();
  EXPECT_TRUE(fs::exists(copy));

  // fc-list runs with the same HOME and so searches the test's folder. The doubled backslash hands
  // it a literal \n, which it prints as a line end after each path, so the match below is on the
  // full path.
  const Run found = run({"/usr/bin/fc-list", "--format", "%{file}\\n", "Noto Sans Bengali"});
  EXPECT_THAT(found.out, HasSubstr(copy + "\n"));

  // The per-face values went to the stand-in registry's current user.
  FileBackedRegistry registry(RegistryFolders::in(dir_ / "config" / "kiv" / "registry"));
  // The entry is named after the face and holds the full path of the copy, not the bare file name.
  EXPECT_EQ(read_registry_text(registry, Hive::kCurrentUser, kFontsKey, "Noto Sans Bengali Regular (TrueType)"),
            copy);

  const Run removed = call("font_remove", R"({"name":"Noto Sans Bengali"})");
  ASSERT_EQ(removed.status, 0) << removed.err;
  EXPECT_FALSE(fs::exists(copy));
  // Read through the same registry object as before, which therefore has to notice that another
  // process deleted the value.
  EXPECT_EQ(read_registry_text(registry, Hive::kCurrentUser, kFontsKey, "Noto Sans Bengali Regular (TrueType)"),
            std::nullopt);

  // Family names are matched exactly, so another spelling is an unknown font: exit status 1 and a
  // message on the error output.
  const Run wrong = call("font_install", R"({"name":"noto sans bengali"})");
  EXPECT_EQ(wrong.status, 1);
  EXPECT_EQ(wrong.err, "No such font\n");
}

// Four companion programs installing the four shipped families at once,
// then removing them at once, twenty rounds over: fonts.json keeps every
// file record and every removal, as each holds the data folder's lock from
// its load of the record to its save.
TEST_F(FontsProgramTest, FourInstallsAtOnceLoseNoRecord) {
  const fs::path data = dir_ / "data";
  // The shipped fonts lie beside the program, so the expected file names are read from there
  // instead of being written out here.
  const fs::path fonts = fs::path(KIV_APP_BINARY).parent_path() / "fonts";
  std::map<std::string, std::vector<std::string>> families;  // shipped file names by family
  // Maps the start of a file name to its family. The hyphen belongs to it, so that only names
  // continuing after the hyphen match.
  for (const auto& [file, family] : std::map<std::string, std::string>{
           {"BalooDa2-", "Baloo Da 2"}, {"HindSiliguri-", "Hind Siliguri"},
           {"NotoSansBengali-", "Noto Sans Bengali"}, {"TiroBangla-", "Tiro Bangla"}}) {
    for (const auto& entry : fs::directory_iterator(fonts)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with(file) && name.ends_with(".ttf")) families[family].push_back(name);
    }
  }
  std::set<std::string> all_files;
  for (const auto& [family, files] : families) all_files.insert(files.begin(), files.end());
  // Stops the test if the folder was not found complete. With too few names the comparisons below
  // would check against the wrong sets. The number has to follow the shipped fonts when files are
  // added or dropped.
  ASSERT_EQ(all_files.size(), 14u);

  // The user fonts folder of LOCALAPPDATA, where no font cache is rebuilt.
  EnvironmentChanges changes = env();
  // Replaces the unset entry of env(), which moves the user's fonts folder to
  // Microsoft/Windows/Fonts under this path.
  changes["LOCALAPPDATA"] = (dir_ / "local").string();
  const auto at_once = [&](const char* command) {
    std::vector<std::unique_ptr<ChildProcess>> calls;
    // Starts all the children before waiting for one of them, so that their work overlaps. Waiting
    // inside this loop would run them one after another and test nothing about the lock.
    for (const auto& [family, files] : families) {
      calls.push_back(std::make_unique<ChildProcess>(
          std::vector<std::string>{KIV_APP_BINARY, "call", command, R"({"name":")" + family + R"("})", "--folder",
                                   data.string()},
          changes));
      calls.back()->close_input();
    }
    for (const auto& child : calls) {
      (void)child->read_rest_of_output();
      // Read before the check, so that a failing child's own message appears in the test's output.
      const std::string err = child->read_rest_of_errors();
      EXPECT_EQ(child->wait(), 0) << err;
    }
  };
  // Reads the file the children write. It takes no lock, which is fine because at_once returns
  // only after each child has exited.
  const core::UserFile state(core::posix_file_store(), data / "fonts.json");
  std::set<std::string> all_families;
  for (const auto& [family, files] : families) all_families.insert(family);
  // A lost record depends on timing, so one round proves little. Without the lock, two programs
  // could load the same empty record, each add its own family and save; the later save would then
  // drop the other's files.
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    at_once("font_install");
    const FontRecord installed = load_font_state(state).value;
    EXPECT_EQ(installed.installed_by_kiv, all_files);
    // From the second round on, the record starts with all four families marked as removed, so
    // this also checks that installing takes the mark away.
    EXPECT_TRUE(installed.removed_by_user.empty());
    at_once("font_remove");
    const FontRecord removed = load_font_state(state).value;
    EXPECT_TRUE(removed.installed_by_kiv.empty());
    EXPECT_EQ(removed.removed_by_user, all_families);
    // Each round builds on the record the last one left, so after a failure the later rounds would
    // only repeat it.
    if (::testing::Test::HasFailure()) break;
  }
  // The folder itself stays, but neither a font nor a temporary file may be left in it after the
  // last removal.
  EXPECT_TRUE(fs::is_empty(dir_ / "local" / "Microsoft" / "Windows" / "Fonts"));
}

}  // namespace
}  // namespace kiv::app
