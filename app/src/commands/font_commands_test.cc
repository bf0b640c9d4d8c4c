#include "app/src/testing/command_calls.h"
#include "app/src/commands/font_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/src/commands/dispatcher.h"
#include "app/src/fonts/font_thread.h"
#include "app/src/testing/font_folders.h"
#include "app/src/testing/recording_shell.h"

namespace kiv::app {
namespace {

using testing::RecordingShell;
using ::testing::HasSubstr;
using ::testing::StartsWith;

class FontCommandsTest : public testing::FontFoldersTest {
 protected:
  void SetUp() override {
    FontFoldersTest::SetUp();
    ship("Tiro.ttf", "Tiro Bangla", "Tiro Bangla Regular");
  }

  // Registers the state, its catalogue the fixture's.
  void start(bool with_font_system = true) {
    // Called by each test itself rather than from SetUp, so a test can leave the font system out
    // or act before any state exists.
    AppServices services;
    services.registry = &registry_;
    if (with_font_system) services.fonts = &system_;
    auto state = std::make_unique<AppState>(data(), fonts(), nullptr, std::move(services));
    (void)state->catalogue().get_or_init([this] { return shared_catalogue(); });
    ASSERT_TRUE(app_.manage(std::move(state)));
  }

  Answer call(const std::string& name, std::string_view args = "{}") {
    return testing::dispatch_call(shell_, dispatcher_, name, args);
  }

  RecordingShell shell_;
  Application app_{shell_, {"kiv"}};
  TaskRuntime runtime_{2};
  Dispatcher dispatcher_{app_, all_command_bodies(), runtime_};
};

TEST_F(FontCommandsTest, ListInstallAndRemoveAnswerTheFontsReply) {
  start();
  const Answer listed = call("fonts_list");
  ASSERT_TRUE(listed.ok) << listed.value;
  EXPECT_THAT(listed.value, StartsWith(R"({"families":[{"name":"Tiro Bangla","fileNames":["Tiro.ttf"])"));
  // Before any install the family is already listed as removed, the same status it has again after
  // font_remove.
  EXPECT_THAT(listed.value, HasSubstr(R"("status":"removed"}],"other":[],"folder":")"));

  const Answer installed = call("font_install", R"({"name":"Tiro Bangla"})");
  ASSERT_TRUE(installed.ok) << installed.value;
  EXPECT_THAT(installed.value, HasSubstr(R"("status":"installedByKiv")"));
  EXPECT_EQ(font_value("Tiro Bangla Regular (TrueType)"), (user() / "Tiro.ttf").string());

  const Answer removed = call("font_remove", R"({"name":"Tiro Bangla"})");
  ASSERT_TRUE(removed.ok) << removed.value;
  EXPECT_THAT(removed.value, HasSubstr(R"("status":"removed")"));
  EXPECT_EQ(record().removed_by_user, std::set<std::string>{"Tiro Bangla"});
}

TEST_F(FontCommandsTest, BadNamesAreTheArgumentErrorOrNoSuchFont) {
  start();
  // Differs from the shipped family in letter case alone, which is enough to make it unknown.
  EXPECT_EQ(call("font_install", R"({"name":"tiro bangla"})"), Answer::failure("No such font"));
  EXPECT_EQ(call("font_remove", R"({"name":"Kalpurush"})"), Answer::failure("No such font"));
  for (const char* args : {"{}", R"({"name":7})", R"({"name":null})"}) {
    const Answer a = call("font_install", args);
    EXPECT_FALSE(a.ok);
    EXPECT_THAT(a.value, StartsWith("invalid args `name` for command `font_install`")) << args;
  }
  // Refused calls must leave no trace: nothing asked of the font system and no state file written.
  EXPECT_TRUE(system_.calls().empty());
  EXPECT_FALSE(std::filesystem::exists(state_path()));
}

TEST_F(FontCommandsTest, WithoutAFontSystemOnlyTheListIsBuiltIn) {
  start(false);
  // The list still works, while install is refused although its name is valid.
  EXPECT_TRUE(call("fonts_list").ok);
  const Answer a = call("font_install", R"({"name":"Tiro Bangla"})");
  EXPECT_FALSE(a.ok);
  EXPECT_THAT(a.value, HasSubstr("isn't built in"));
}

TEST_F(FontCommandsTest, TheFontThreadInstallsThroughTheRegisteredState) {
  font_thread(app_);  // no state yet: nothing happens
  EXPECT_TRUE(system_.calls().empty());
  start();
  FontServices services;
  services.install_fonts(app_);
  // Installs are recorded by file name, whereas removals by the user are recorded by family name,
  // as the list and remove test shows.
  EXPECT_EQ(record().installed_by_kiv, std::set<std::string>{"Tiro.ttf"});
  EXPECT_EQ(system_.announcements(), 1);
}

}  // namespace
}  // namespace kiv::app
