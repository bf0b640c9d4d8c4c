/*
 * Runs the update commands through a real dispatcher and checks what a recording shell receives:
 * answers, `update` events and exit codes. The updater fetches from a local HTTPS site whose
 * variant a test can pick, while clocks, locks, the tool runner and the administrator step are
 * fakes. The application state holds plain pointers to services the fixture owns. A test may
 * destroy the updater to wait for its downloads, but can't run another check after that.
 */
#include "app/src/testing/command_calls.h"
#include "app/src/commands/update_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/src/commands/dispatcher.h"
#include "app/src/online/web_client.h"
#include "app/src/testing/fake_named_locks.h"
#include "app/src/online/trust.h"
#include "app/src/state/app_state.h"
#include "app/src/testing/recording_shell.h"
#include "app/src/testing/fake_system.h"
#include "app/src/window/scripted_admin.h"
#include "app/src/update/install_request.h"
#include "app/src/update/updater.h"
#include "app/src/testing/fake_site/fake_site.h"
#include "core/src/testing/fake_clock.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::app {
namespace {

using testing::FakeNamedLocks;
using testing::FakeToolRunner;
using testing::RecordingShell;

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Members are built in the order they stand, so `installs_` has to follow the locks, clocks,
// tools, administrator and install files its initialiser uses.
class UpdateCommandsTest : public testing::FakeSiteTest {
 protected:
  void SetUp() override {
    FakeSiteTest::SetUp();
    updater_ = std::make_unique<Updater>(*web_, locks_, timeouts_, env_, dir_ / "Updates");
    AppServices services;
    services.wall_clock = &clock_.wall;
    services.updater = updater_.get();
    services.installs = &installs_;
    ASSERT_TRUE(app_.manage(std::make_unique<AppState>(dir_, "/fonts", nullptr, std::move(services))));
  }
  void TearDown() override {
    finish_downloads();  // before the shell they announce to goes
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  Answer call(const std::string& name, std::string_view args = "{}") {
    return testing::dispatch_call(shell_, dispatcher_, name, args);
  }
  // `env_` reads `base_` at each lookup, so a change here reaches the updater that SetUp has
  // already built.
  void use(const std::string& variant) { base_ = site().https_base() + "/update/" + variant; }
  // Waits for every download thread the checks started.
  void finish_downloads() { updater_.reset(); }

  fs::path dir_ = fs::canonical(core::testing::scratch_folder());  // as the install step wants it
  std::string base_ = site().https_base();
  core::EnvLookup env_ = [this](std::string_view name) -> std::optional<std::string> {
    if (name == "KIV_SITE") return base_;
    return std::nullopt;
  };
  // The site's own certificate joins the built-in ones, or the HTTPS connection to it would be
  // refused.
  std::unique_ptr<WebClient> web_ =
      system_web_client(std::string(builtin_trust_pem()) + site().certificate_pem(), std::chrono::seconds(5));
  FakeNamedLocks locks_;
  core::testing::FakeClocks clock_;
  Timeouts timeouts_ = Timeouts{}.scaled(0.05);
  FakeToolRunner runner_;
  SystemTools tools_{std::filesystem::path("/win"), runner_};
  ScriptedAdminRunner admin_{[] { return 0; }};
  std::unique_ptr<InstallFiles> files_ = system_install_files();
  // The fixed request id lets a test work out the path of the install result file before the
  // request is made.
  InstallRequester installs_{locks_, clock_.monotonic, tools_, admin_, *files_, dir_ / "Updates", "/opt/kiv/kiv",
                             [] { return std::string("3f2b8c1e-5d4a-4f6b-9c7d-1a2b3c4d5e6f"); }};
  std::unique_ptr<Updater> updater_;
  RecordingShell shell_;
  Application app_{shell_, {"kiv"}};
  TaskRuntime runtime_{2};
  Dispatcher dispatcher_{app_, all_command_bodies(), runtime_};
};

// Without a `manual` argument the check is automatic. The answer and the event differ only in
// `ready` and `downloading`, hence the common prefix.
TEST_F(UpdateCommandsTest, AnAutomaticCheckAnswersAtOnceAndTheDownloadSendsOneEvent) {
  use("no-notes");
  const std::string status = R"({"version":"0.2.0","download":")" + site().https_base() + R"(/download","notes":null,)";
  EXPECT_EQ(call("check_update"), Answer::success(status + R"("ready":false,"downloading":true})"));
  // The event comes from the download thread, so the list is complete only once that thread has
  // ended.
  finish_downloads();
  EXPECT_EQ(shell_.events(), (std::vector<RecordingShell::Event>{
                                 {"update", status + R"("ready":true,"downloading":false})"}}));
}

TEST_F(UpdateCommandsTest, TheManualArgument) {
  use("not-newer");
  // null reads as an absent argument, so this check is automatic; the manual one below finds
  // nothing newer either and answers the same.
  EXPECT_EQ(call("check_update", R"({"manual":null})"), Answer::success("null"));
  EXPECT_EQ(call("check_update", R"({"manual":true})"), Answer::success("null"));
  // Forgets the two checks above, so that the empty request list below speaks for the bad
  // arguments alone.
  site().reset();
  for (const char* args : {R"({"manual":"x"})", R"({"manual":1})", "[]"}) {
    const Answer answer = call("check_update", args);
    EXPECT_FALSE(answer.ok) << args;
    EXPECT_THAT(answer.value, HasSubstr("manual")) << args;
  }
  EXPECT_TRUE(site().requests().empty());

  use("500");
  EXPECT_EQ(call("check_update", R"({"manual":true})"), Answer::failure(std::string(kCheckFailedText)));
  EXPECT_TRUE(shell_.events().empty());
}

TEST_F(UpdateCommandsTest, RestartToUpdateAnswersNullAndEndsTheProgram) {
  // Nothing is staged yet: the error returns before the shell is told to exit.
  EXPECT_EQ(call("restart_to_update"), Answer::failure(std::string(kNotDownloadedText)));
  EXPECT_TRUE(shell_.exits().empty());

  ASSERT_TRUE(call("check_update", R"({"manual":true})").ok);
  runner_.script("schtasks", {true, 0, ""});
  // Plays the started installer: when a tool runs, the result file appears under the same id that
  // `installs_` hands out.
  runner_.on_run = [this](const std::vector<std::string>&) {
    core::testing::write(*install_result_path(dir_ / "Updates", "3f2b8c1e-5d4a-4f6b-9c7d-1a2b3c4d5e6f"), "null");
  };
  EXPECT_EQ(call("restart_to_update"), Answer::success("null"));
  EXPECT_EQ(shell_.exits(), std::vector<int>{0});
  // The command passes true to the install request, which shows up as `window` in this file.
  EXPECT_THAT(core::testing::read(dir_ / "Updates" / kAfterUpdateFile), HasSubstr(R"({"window":true,)"));
}

// Default services hold neither an updater nor an install requester, so both commands stop at
// their null check.
TEST(UpdateCommandsNotBuilt, SayWhatIsMissing) {
  RecordingShell shell;
  Application app(shell, {"kiv"});
  ASSERT_TRUE(app.manage(std::make_unique<AppState>("/data", "/fonts", nullptr, AppServices{})));
  TaskRuntime runtime(1);
  Dispatcher dispatcher(app, all_command_bodies(), runtime);
  for (const char* name : {"check_update", "restart_to_update"}) {
    int id = 0;
    CommandCall c = shell.call(name, "{}", &id);
    ASSERT_TRUE(dispatcher.dispatch(c));
    const std::optional<Answer> answer = shell.answer(id);
    ASSERT_TRUE(answer);
    EXPECT_THAT(answer->value, HasSubstr("isn't built in")) << name;
  }
}

}  // namespace
}  // namespace kiv::app
