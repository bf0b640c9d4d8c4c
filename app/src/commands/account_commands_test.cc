#include "app/src/testing/command_calls.h"
#include "app/src/commands/account_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/src/account/account.h"
#include "app/src/account/account_files.h"
#include "app/src/account/sign_in.h"
#include "app/src/announce/broadcast_feed.h"
#include "app/src/commands/dispatcher.h"
#include "app/src/testing/fake_named_locks.h"
#include "app/src/testing/fake_web_client.h"
#include "app/src/state/app_state.h"
#include "app/src/testing/recording_shell.h"
#include "core/src/base/file_io.h"
#include "core/src/testing/fake_clock.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::app {
namespace {

using testing::FakeNamedLocks;
using testing::FakeWebClient;
using testing::RecordingShell;

namespace fs = std::filesystem;
namespace chr = std::chrono;
using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr const char* kId = "0b6f6d9e-3c55-4e8f-9a51-2f7c1d3e4a10";

// A random source with fixed output that can be told to report failure. It fills the bytes either
// way, so only the returned value tells a caller that they are not to be used.
class Switchable final : public RandomSource {
 public:
  bool fill(std::span<uint8_t> bytes) override {
    for (uint8_t& b : bytes) b = 7;
    return works;
  }
  bool works = true;
};

class AccountCommandsTest : public ::testing::Test {
 protected:
  // The services hold plain pointers to members declared further down, which are already built
  // when this body runs. The fixture keeps ownership of them.
  AccountCommandsTest() {
    AppServices services;
    services.wall_clock = &clock_;
    services.account = &account_;
    services.broadcasts = &feed_;
    EXPECT_TRUE(app_.manage(std::make_unique<AppState>(dir_, "/fonts", nullptr, std::move(services))));
  }

  Answer call(const std::string& name, std::string_view args = "{}") {
    return testing::dispatch_call(shell_, dispatcher_, name, args);
  }

  fs::path dir_ = core::testing::scratch_folder();
  // This second is 2023-11-14T22:13:20Z, the serverTime of the scripted announcement below, which
  // places now between its publishedAt and expiresAt.
  core::testing::FakeWallClock clock_{chr::system_clock::time_point(chr::seconds(1'700'000'000))};
  FakeWebClient web_;
  FakeNamedLocks locks_;
  Timeouts timeouts_;
  Switchable random_;
  core::EnvLookup env_ = [](std::string_view name) -> std::optional<std::string> {
    if (name == "KIV_SITE") return "https://site.example";
    return std::nullopt;
  };
  // Account and feed are built from the members above, so those must stay declared first. The
  // application comes later and is therefore destroyed earlier, while the objects its state points
  // to still exist.
  Account account_{web_, clock_, timeouts_, random_, dir_, env_};
  BroadcastFeed feed_{web_, locks_, clock_, timeouts_, dir_, env_};
  RecordingShell shell_;
  Application app_{shell_, {"kiv"}};
  TaskRuntime runtime_{2};
  Dispatcher dispatcher_{app_, all_command_bodies(), runtime_};
};

TEST_F(AccountCommandsTest, WrongArgumentsChangeNothing) {
  // A missing key, two wrong types, and arguments that are no object at all; the error names the
  // key in each case.
  for (const char* args : {"{}", R"({"signup":"yes"})", R"({"signup":1})", "[]"}) {
    const Answer answer = call("sign_in", args);
    EXPECT_FALSE(answer.ok) << args;
    EXPECT_THAT(answer.value, HasSubstr("signup")) << args;
  }
  for (const char* args : {"{}", R"({"id":5})", R"({"id":null})"}) {
    const Answer answer = call("broadcast_dismiss", args);
    EXPECT_FALSE(answer.ok) << args;
    EXPECT_THAT(answer.value, HasSubstr("id")) << args;
  }
  // No file, no opened page and no lock taken: the arguments were refused before any work began.
  EXPECT_TRUE(fs::is_empty(dir_));
  EXPECT_TRUE(shell_.opened().empty());
  EXPECT_TRUE(locks_.log().empty());
}

TEST_F(AccountCommandsTest, SignInOpensTheStartPage) {
  EXPECT_EQ(call("sign_in", R"({"signup":true})"), Answer::success("null"));
  const Pending pending = read_pending(dir_).value();
  ASSERT_EQ(shell_.opened().size(), 1u);
  // The expected address is rebuilt from the pending file, which proves that the file and the page
  // carry the same attempt. The page gets the challenge made from the verifier, not the verifier
  // itself.
  EXPECT_EQ(shell_.opened()[0], "https://site.example/api/kiv/start?challenge=" + challenge_for(pending.verifier) +
                                    "&state=" + pending.state + "&mode=signup");

  random_.works = false;
  // Removed so that the empty folder below shows that the failed start wrote no pending file of
  // its own.
  fs::remove(dir_ / kPendingFile);
  EXPECT_EQ(call("sign_in", R"({"signup":false})"),
            Answer::failure("Couldn't start the sign-in. Please try again."));
  EXPECT_TRUE(fs::is_empty(dir_));
  EXPECT_EQ(shell_.opened().size(), 1u);
}

TEST_F(AccountCommandsTest, AccountCommandsAnswerTheFiles) {
  EXPECT_EQ(call("account_profile"), Answer::success("null"));
  EXPECT_EQ(call("account_event"), Answer::success("null"));
  EXPECT_EQ(call("account_refresh"), Answer::success("null"));
  // With no account stored, the refresh must answer without asking the site.
  EXPECT_TRUE(web_.requests().empty());
  EXPECT_EQ(call("sign_out"), Answer::success("null"));

  (void)account_.complete_sign_in("kiv://signed-in?code=c&state=s", shell_);
  // No sign-in was pending when the link came in, so its outcome is the expired-link error.
  const Answer event = call("account_event");
  EXPECT_EQ(event, Answer::success(R"({"profile":null,"error":"That sign-in link has expired. )"
                                   R"(Click Login with Quorlen again."})"));
  // The event was handed out by the call before, so it is gone.
  EXPECT_EQ(call("account_event"), Answer::success("null"));

  save_account(dir_, std::string("tok"), Profile{"R", "r@example.com", {}, {}});
  const std::string stored = R"({"name":"R","email":"r@example.com","image":null,"avatar":null})";
  EXPECT_EQ(call("account_profile"), Answer::success(stored));
  // When the site can't be reached, the refresh falls back to the stored profile instead of null.
  web_.script_transport_failure();
  EXPECT_EQ(call("account_refresh"), Answer::success(stored));
  EXPECT_EQ(call("sign_out"), Answer::success("null"));
  EXPECT_FALSE(fs::exists(dir_ / "account-token"));
  EXPECT_EQ(call("account_profile"), Answer::success("null"));
}

TEST_F(AccountCommandsTest, AnnouncementsArePolledAndDismissed) {
  // Only one reply is scripted, so the second poll below gets nothing from the web.
  web_.script_reply(std::string(R"({"protocol":1,"serverTime":"2023-11-14T22:13:20Z","platform":"windows",)") +
                    R"("broadcast":{"id":")" + kId +
                    R"(","title":"Kiv 0.2.0 is here","body":"Faster.","targetVersion":"0.2.0",)"
                    R"("publishedAt":"2023-11-14T22:00:00Z","expiresAt":"2023-11-20T00:00:00Z"}})");
  const Answer polled = call("broadcast_poll");
  EXPECT_TRUE(polled.ok);
  EXPECT_THAT(polled.value, StartsWith(std::string("{\"id\":\"") + kId + "\",\"title\":"));
  EXPECT_EQ(call("broadcast_dismiss", std::string("{\"id\":\"") + kId + "\"}"), Answer::success("null"));
  EXPECT_EQ(call("broadcast_poll"), Answer::success("null"));  // offline now, and dismissed

  locks_.set_unopenable("BroadcastState");
  // With the lock out of reach, dismissing still answers null and not an error, and the id may be
  // any text.
  EXPECT_EQ(call("broadcast_dismiss", R"({"id":"anything at all"})"), Answer::success("null"));
  EXPECT_EQ(call("broadcast_poll"), Answer::success("null"));
}

}  // namespace
}  // namespace kiv::app
