// kiv-app with the program's real fonts folder (Noto Sans Bengali from
// Debian beside the other shipped families), installing into fontconfig's
// folder of a test HOME, where fc-list then finds the family.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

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

class FontsProgramTest : public core::testing::ScratchFolder {
 protected:
  fs::path home() const { return dir_ / "home"; }
  fs::path user_fonts() const { return home() / ".local" / "share" / "fonts"; }

  EnvironmentChanges env() const {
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
    child.close_input();
    Run r;
    r.out = child.read_rest_of_output();
    r.err = child.read_rest_of_errors();
    r.status = child.wait();
    return r;
  }
  Run call(const std::string& name, const std::string& json = "{}") const {
    return run({KIV_APP_BINARY, "call", name, json});
  }
};

TEST_F(FontsProgramTest, InstallsNotoSansBengaliWhereFontconfigFindsIt) {
  const Run listed = call("fonts_list");
  ASSERT_EQ(listed.status, 0) << listed.err;
  EXPECT_THAT(listed.out, HasSubstr(R"({"name":"Noto Sans Bengali","fileNames":["NotoSansBengali-Bold.ttf",)"
                                    R"("NotoSansBengali-Regular.ttf"],"about":"Google's clean, modern font.)"));
  EXPECT_THAT(listed.out, HasSubstr(R"("styles":"2 styles","status":"removed"})"));
  EXPECT_THAT(listed.out, HasSubstr(R"("folder":")" + user_fonts().string() + "\"}"));

  const Run installed = call("font_install", R"({"name":"Noto Sans Bengali"})");
  ASSERT_EQ(installed.status, 0) << installed.err;
  EXPECT_THAT(installed.out, HasSubstr(R"("styles":"2 styles","status":"installedByKiv"})"));
  const std::string copy = (user_fonts() / "NotoSansBengali-Regular.ttf").string();
  EXPECT_TRUE(fs::exists(copy));

  const Run found = run({"/usr/bin/fc-list", "--format", "%{file}\\n", "Noto Sans Bengali"});
  EXPECT_THAT(found.out, HasSubstr(copy + "\n"));

  // The per-face values went to the stand-in registry's current user.
  FileBackedRegistry registry(RegistryFolders::in(dir_ / "config" / "kiv" / "registry"));
  EXPECT_EQ(read_registry_text(registry, Hive::kCurrentUser, kFontsKey, "Noto Sans Bengali Regular (TrueType)"),
            copy);

  const Run removed = call("font_remove", R"({"name":"Noto Sans Bengali"})");
  ASSERT_EQ(removed.status, 0) << removed.err;
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_EQ(read_registry_text(registry, Hive::kCurrentUser, kFontsKey, "Noto Sans Bengali Regular (TrueType)"),
            std::nullopt);

  const Run wrong = call("font_install", R"({"name":"noto sans bengali"})");
  EXPECT_EQ(wrong.status, 1);
  EXPECT_EQ(wrong.err, "No such font\n");
}

}  // namespace
}  // namespace kiv::app
