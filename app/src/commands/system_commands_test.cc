/*
 * Runs the system commands through a dispatcher against the fake Windows of SystemTest: a
 * registry, environment, display name and program folder that a test can alter between calls.
 * Programs are really started, from files in scratch folders, so deleting one or taking away its
 * execute right produces genuine failures. Answers are compared as the JSON or error text the page
 * would receive. One test builds its own SystemAccess, for a machine where the keyboard can't be
 * added.
 */
#include "app/src/testing/command_calls.h"
#include "app/src/commands/system_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "app/src/commands/dispatcher.h"
#include "app/src/state/app_state.h"
#include "app/src/testing/system_test.h"
#include "app/src/testing/recording_shell.h"

namespace kiv::app {
namespace {

using testing::FakeInputProfiles;
using testing::RecordingShell;
using testing::SystemTest;

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The base class's parts exist before this constructor runs, so their addresses can go into the
// services. There is no history store, as these commands don't use one.
class SystemCommandsTest : public SystemTest {
 protected:
  SystemCommandsTest() {
    AppServices services;
    services.registry = &registry_;
    services.system = &system_;
    EXPECT_TRUE(app_.manage(std::make_unique<AppState>(dir_ / "data", "/fonts", nullptr, std::move(services))));
  }

  Answer call(const std::string& name, std::string_view args = "{}") {
    return testing::dispatch_call(shell_, dispatcher_, name, args);
  }

  RecordingShell shell_;
  Application app_{shell_, {"kiv"}};
  TaskRuntime runtime_{2};
  Dispatcher dispatcher_{app_, all_command_bodies(), runtime_};
};

// Covers names with spaces, where the first word is taken whatever its case, and single words,
// which need a capital. A tab doesn't count as a space for that choice, so the two names with a
// tab differ only by their first letter.
TEST(FirstName, FromTheDisplayName) {
  const std::nullopt_t none = std::nullopt;
  const struct {
    const char* display;
    std::optional<std::string> first;
  } cases[] = {
      {"Rahim Uddin", "Rahim"},   {"  Rahim   Uddin  ", "Rahim"}, {"rahim uddin", "rahim"},
      {"Ayesha", "Ayesha"},       {"ayesha", none},               {"\u00c9mile", "\u00c9mile"},
      {"\u00e9mile", none},       {"\u09b0\u09b9\u09bf\u09ae", none}, {"", none},
      {"   ", none},              {"Ayesha\tKhan", "Ayesha"},     {"ayesha\tkhan", none},
      {"\u00d7x", none},  // a sign from U+00C0 on that is no letter
  };
  for (const auto& c : cases) EXPECT_EQ(first_name(c.display), c.first) << c.display;
}

// With no display name set, the login name is used: "rahim42" starts in lower case and gives null,
// "Rahim" is shown. Once a display name exists it wins over the login. Each call reads the values
// afresh, so one application serves for the three steps.
TEST_F(SystemCommandsTest, AboutTakesTheDisplayNameElseTheLoginAndIgnoresExtraKeys) {
  env_["USERNAME"] = "rahim42";
  const std::string data = (dir_ / "data").string();
  EXPECT_EQ(call("about", R"({"extra":1})"),
            Answer::success(R"({"version":"0.1.9","platform":"windows","firstName":null,"userDir":")" + data + "\"}"));
  env_["USERNAME"] = "Rahim";
  EXPECT_EQ(call("about").value, R"({"version":"0.1.9","platform":"windows","firstName":"Rahim","userDir":")" + data + "\"}");
  display_name_ = "Ayesha Khan";
  EXPECT_THAT(call("about").value, ::testing::HasSubstr(R"("firstName":"Ayesha")"));
}

TEST_F(SystemCommandsTest, OpeningKeyboardSettingsAddsTheKeyboardFirst) {
  EXPECT_EQ(call("open_keyboard_settings"), Answer::success("null"));
  EXPECT_TRUE(keyboard_in_user_profile(system_));
  // No settings page may open when adding the keyboard worked.
  EXPECT_THAT(calls_of("explorer"), IsEmpty());
}

// Starts programs for real, and records what it started.
class RecordingRunner final : public ToolRunner {
 public:
  // Keeps a reference to the wrapped runner, which must outlive this one.
  explicit RecordingRunner(ToolRunner& real) : real_(real) {}
  ToolRun run(const fs::path& program, const std::vector<std::string>& args, bool capture) override {
    return real_.run(program, args, capture);
  }
  core::Status start(const fs::path& program, const std::vector<std::string>& args) override {
    // Only the file name is kept, so expectations needn't know the scratch folder. The call is
    // noted before it is tried, so failed starts are recorded too.
    std::vector<std::string> call{program.filename().string()};
    call.insert(call.end(), args.begin(), args.end());
    started.push_back(call);
    return real_.start(program, args);
  }
  std::vector<std::vector<std::string>> started;

 private:
  ToolRunner& real_;
};

TEST_F(SystemCommandsTest, ExplorerOpensTheSettingsPagesWhenTheKeyboardCannotBeAdded) {
  // Stands in for the fixture's input profiles. With it the attempt to add the keyboard fails,
  // which sends `open_keyboard_settings` on to Explorer.
  FakeInputProfiles nothing;
  RecordingRunner runner(*runner_);
  SystemTools tools(windows_.folder(), runner);
  // Filled by position. Everything but the tools and the profiles is taken from the fixture, and
  // these locals are declared before the application so that they outlive it.
  SystemAccess stuck{registry_, tools, nothing, admin_, system_.env, system_.program, install_, system_.display_name};
  AppServices services;
  services.system = &stuck;
  Application app(shell_, {"kiv"});
  ASSERT_TRUE(app.manage(std::make_unique<AppState>(dir_ / "data", "/fonts", nullptr, std::move(services))));
  Dispatcher dispatcher(app, all_command_bodies(), runtime_);
  const auto run = [&](const std::string& name) {
    int id = 0;
    CommandCall c = shell_.call(name, "{}", &id);
    EXPECT_TRUE(dispatcher.dispatch(c));
    const std::optional<Answer> answer = shell_.answer(id);
    // A call that got no answer becomes a failure with its own text, so the comparison fails
    // readably instead of reading an empty optional.
    return answer.value_or(Answer::failure("no answer"));
  };
  EXPECT_EQ(run("open_keyboard_settings"), Answer::success("null"));
  EXPECT_EQ(run("open_font_settings"), Answer::success("null"));
  EXPECT_THAT(runner.started, ElementsAre(ElementsAre("explorer", "ms-settings:regionlanguage"),
                                          ElementsAre("explorer", "ms-settings:fonts")));

  // With the program gone the start itself fails, and each command answers its own sentence.
  fs::remove(windows_.folder() / "explorer");
  EXPECT_EQ(run("open_keyboard_settings"), Answer::failure("Couldn't open keyboard settings"));
  EXPECT_EQ(run("open_font_settings"), Answer::failure("Couldn't open font settings"));
}

TEST_F(SystemCommandsTest, TheOnScreenKeyboard) {
  EXPECT_EQ(call("open_onscreen_keyboard"), Answer::failure("not-installed"));  // C:\Program Files
  env_["ProgramFiles"] = (dir_ / "Program Files").string();
  EXPECT_EQ(call("open_onscreen_keyboard"), Answer::failure("not-installed"));
  const fs::path osk = dir_ / "Program Files" / "Kiv Keyboard" / "kiv-osk";
  // A script stands in for the keyboard program. With its execute right it starts; without it the
  // file still exists, so the answer is no longer "not-installed" but the system's error 13,
  // permission denied.
  core::testing::write(osk, "#!/bin/sh\nexit 0\n");
  ::chmod(osk.c_str(), 0755);
  EXPECT_EQ(call("open_onscreen_keyboard"), Answer::success("null"));
  ::chmod(osk.c_str(), 0644);
  const Answer refused = call("open_onscreen_keyboard");
  EXPECT_FALSE(refused.ok);
  EXPECT_THAT(refused.value, ::testing::HasSubstr("(os error 13)"));
}

// Starts from a machine with nothing installed, then a complete one, then takes parts away.
// Deleting the library leaves the registration in place, which shows that the file itself is
// looked for.
TEST_F(SystemCommandsTest, KeyboardEnabledNeedsTheListTheRegistrationAndTheFile) {
  EXPECT_EQ(call("keyboard_enabled"), Answer::success("false"));
  healthy_machine();
  EXPECT_EQ(call("keyboard_enabled"), Answer::success("true"));
  // The 32-bit registration is no part of it.
  registry_.remove_key(Hive::kLocalMachine, kInproc, RegistryView::k32).ok();
  EXPECT_EQ(call("keyboard_enabled"), Answer::success("true"));
  fs::remove(install_ / "tsf-0.1.9/x64/kiv_tsf.dll");
  EXPECT_EQ(call("keyboard_enabled"), Answer::success("false"));
}

TEST_F(SystemCommandsTest, CheckRepairAndReport) {
  healthy_machine();
  // The report is one JSON string, so its line ends appear as a backslash and an n, and quotes
  // surround the whole.
  EXPECT_EQ(call("pc_report"), Answer::success(
                                   "\"Kiv Keyboard 0.1.9 \u2014 Check my PC\\n"
                                   "[ok] Windows: Windows 11 23H2 (build 22631), AMD64.\\n"
                                   "[ok] Kiv's keyboard: Installed and registered with Windows.\\n"
                                   "[ok] Your keyboards: Kiv is in your keyboard list, under Bangla (Bangladesh).\\n"
                                   "[ok] Text input service: Running.\\n\""));
  const Answer check = call("pc_check");
  ASSERT_TRUE(check.ok);
  EXPECT_THAT(check.value, ::testing::StartsWith(
                               R"([{"detail":"Windows 11 23H2 (build 22631), AMD64.","repairable":false,"status":"ok",)"
                               R"("title":"Windows"},{"detail":)"));
  // Removing the 64-bit registration gives the repair something that needs administrator rights.
  registry_.remove_key(Hive::kLocalMachine, kTip, RegistryView::k64).ok();
  const Answer repaired = call("pc_repair");
  EXPECT_TRUE(repaired.ok);  // a declined elevation is a line, not a failure
  EXPECT_THAT(repaired.value, ::testing::StartsWith(R"([{"detail":"Repair needs an administrator)"));
}

// The three calls have no program folder, a folder without the credits file, and a folder with it.
// Two addresses opened in total means the first call opened nothing.
TEST_F(SystemCommandsTest, CreditsOpenTheFileOrThePage) {
  shell_.set_resource_folder(std::nullopt);
  EXPECT_FALSE(call("open_credits").ok);
  shell_.set_resource_folder(dir_);
  EXPECT_EQ(call("open_credits"), Answer::success("null"));
  core::testing::write(dir_ / "CREDITS.md", "# Credits\n");
  EXPECT_EQ(call("open_credits"), Answer::success("null"));
  ASSERT_EQ(shell_.opened().size(), 2u);
  EXPECT_THAT(shell_.opened()[0], ::testing::EndsWith("/credits"));
  EXPECT_EQ(shell_.opened()[1], (dir_ / "CREDITS.md").string());
}

}  // namespace
}  // namespace kiv::app
