/*
 * Drives Account through whole sign-ins, refreshes and failures against a fake site, with a clock,
 * a random source and a shell that the tests control. signed_in_link plays both the page and the
 * browser: it starts a sign-in, visits the opened address and returns the link the site redirects
 * to, which complete_sign_in then finishes. Modes set on the site choose how it fails. The outcome
 * is checked in the files, the requests the site recorded, the event slot and the shell's events.
 */
#include "app/src/account/account.h"

#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "app/src/account/account_files.h"
#include "app/src/account/sign_in.h"
#include "app/src/online/web_client.h"
#include "app/src/online/trust.h"
#include "app/src/testing/fake_site/fake_site.h"
#include "app/src/testing/recording_shell.h"
#include "core/src/base/file_io.h"
#include "core/src/testing/fake_clock.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::app {
namespace {

using testing::RecordingShell;

namespace fs = std::filesystem;
namespace chr = std::chrono;
using json = nlohmann::json;

constexpr uint64_t kNow = 1'700'000'000;
// Compact and in the key order profile_json writes, so profiles can be compared as whole strings.
constexpr const char* kRahim =
    R"({"name":"Rahim Uddin","email":"rahim@example.com","image":"https://example.com/rahim.png",)"
    R"("avatar":{"a":"first","m":{"b":null,"y":true},"z":1}})";

class Counting final : public RandomSource {
 public:
  // Bytes count 0, 1, 2 and so on, wrapping from 255 to 0, so successive sign-ins differ while
  // each run repeats exactly. The buffer is filled even when `works` is false, so callers must go
  // by the result.
  bool fill(std::span<uint8_t> bytes) override {
    for (uint8_t& b : bytes) b = next_++;
    return works;
  }
  bool works = true;

 private:
  uint8_t next_ = 0;
};

class AccountTest : public testing::FakeSiteTest {
 protected:
  void set_modes(const json& modes) { site().set_modes(modes); }
  // Requests to `path`, control and mode requests aside.
  std::vector<json> requests_to(std::string_view path) {
    std::vector<json> out;
    for (const json& r : site().requests()) {
      // A prefix match, so a request with a query after the path counts too.
      if (r["target"].get<std::string>().starts_with(path)) out.push_back(r);
    }
    return out;
  }
  // sign_in as the page would, then the browser's visit to the start page.
  std::string signed_in_link(bool signup = false) {
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value. The test therefore goes on after a failure, and the last line must guard
    // against back() on an empty list.
    EXPECT_TRUE(account_.start_sign_in(signup, shell_).ok());
    const std::vector<std::string> opened = shell_.opened();
    EXPECT_FALSE(opened.empty());
    return opened.empty() ? "" : site().location_of(opened.back());
  }
  // A failed ASSERT leaves only this helper; the calling test carries on.
  void sign_in_as_rahim() {
    const AccountEvent event = account_.complete_sign_in(signed_in_link(), shell_);
    ASSERT_FALSE(event.error) << *event.error;
  }

  // Members are built in this order. account_ keeps references to the client, clock, time-outs and
  // random source, so it has to stay below them.
  fs::path dir_ = core::testing::scratch_folder();
  std::unique_ptr<WebClient> client_owner_ = system_web_client(std::string(builtin_trust_pem()) + site().certificate_pem(), chr::seconds(5));
  WebClient& client_ = *client_owner_;
  core::testing::FakeWallClock clock_{chr::system_clock::time_point(chr::seconds(kNow))};
  // A twentieth of the usual time-outs, so the "slow" modes end quickly.
  Timeouts timeouts_ = Timeouts{}.scaled(0.05);
  Counting random_;
  RecordingShell shell_;
  Account account_{client_, clock_, timeouts_, random_, dir_,
                   [base = site().http_base()](std::string_view name) -> std::optional<std::string> {
                     // Every other name reads as unset, which keeps the real environment out of
                     // the tests.
                     if (name == "KIV_SITE") return base;
                     return std::nullopt;
                   }};
};

TEST_F(AccountTest, BrowserSignInRoundTrip) {
  const std::string link = signed_in_link();
  const std::string address = shell_.opened().back();
  EXPECT_EQ(address.rfind(site().http_base() + "/api/kiv/start?challenge=", 0), 0u) << address;
  EXPECT_EQ(link.rfind("kiv://signed-in?code=", 0), 0u) << link;
  // Read now, since completing the sign-in removes the record and the verifier is needed again for
  // the request body.
  const Pending pending = read_pending(dir_).value();
  EXPECT_NE(address.find("challenge=" + challenge_for(pending.verifier) + "&state=" + pending.state), std::string::npos);
  EXPECT_FALSE(address.ends_with("&mode=signup"));

  const AccountEvent event = account_.complete_sign_in(link, shell_);
  EXPECT_EQ(account_event_json(event), std::string("{\"profile\":") + kRahim + ",\"error\":null}");
  EXPECT_FALSE(fs::exists(dir_ / kPendingFile));
  EXPECT_EQ(core::read_text_file(dir_ / "account-token").value(), "token-2");
  // The first 25 characters are the brace, the line break, two spaces, the 6 of the quoted key, a
  // colon, a space and the 13 of the quoted name.
  EXPECT_EQ(core::read_text_file(dir_ / "account.json").value().substr(0, 25), "{\n  \"name\": \"Rahim Uddin\"");
  EXPECT_EQ(profile_json(account_.profile().value()), kRahim);

  const std::vector<json> token = requests_to("/api/kiv/token");
  ASSERT_EQ(token.size(), 1u);
  EXPECT_EQ(token[0]["body"], "{\"code\":\"code-1\",\"verifier\":\"" + pending.verifier + "\"}");
  const std::vector<RecordingShell::Event> events = shell_.events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "account");
  EXPECT_EQ(events[0].payload, account_event_json(event));
  EXPECT_EQ(account_event_json(account_.events().take().value()), account_event_json(event));
  // take() empties the slot, so an outcome is handed out once.
  EXPECT_FALSE(account_.events().take());
  const std::vector<json> pings = requests_to("/api/kiv/ping");
  ASSERT_EQ(pings.size(), 1u);
  // The token from this very exchange, which shows that the account is stored before the ping goes
  // out.
  EXPECT_EQ(pings[0]["headers"]["authorization"], "Bearer token-2");

  // The code is spent: the same link again finds no record.
  EXPECT_EQ(account_.complete_sign_in(link, shell_).error, std::string(kExpiredLink));
  // Still one exchange, because the missing record stops the second attempt before any request;
  // the ping follows every completion, hence two.
  EXPECT_EQ(requests_to("/api/kiv/token").size(), 1u);
  EXPECT_EQ(requests_to("/api/kiv/ping").size(), 2u);
}

TEST_F(AccountTest, AWrongStateKeepsTheRecordForTheRightLink) {
  const std::string link = signed_in_link();
  // The right code with a foreign state, so only the state can be the reason for the refusal.
  std::string wrong = link.substr(0, link.find("&state=")) + "&state=other";
  EXPECT_EQ(account_.complete_sign_in(wrong, shell_).error, std::string(kExpiredLink));
  EXPECT_TRUE(fs::exists(dir_ / kPendingFile));
  // Exactly 1800 seconds after the start is still in time; the next test shows that 1801 is not.
  clock_.advance(chr::seconds(1800));
  EXPECT_FALSE(account_.complete_sign_in(link, shell_).error);
  EXPECT_EQ(requests_to("/api/kiv/ping").size(), 2u);

  // A second sign_in replaces the record: the first one's link no longer fits.
  const std::string first = signed_in_link();
  const std::string second = signed_in_link(true);
  EXPECT_TRUE(shell_.opened().back().ends_with("&mode=signup"));
  // The record now holds the second state. The first link fails on it without removing it, so the
  // second link still works afterwards.
  EXPECT_EQ(account_.complete_sign_in(first, shell_).error, std::string(kExpiredLink));
  EXPECT_FALSE(account_.complete_sign_in(second, shell_).error);
}

TEST_F(AccountTest, ALinkOlderThanHalfAnHourHasExpired) {
  const std::string link = signed_in_link();
  clock_.advance(chr::seconds(1801));
  EXPECT_EQ(account_.complete_sign_in(link, shell_).error, std::string(kExpiredLink));
  // The age is checked before the exchange, so the site never sees the code of an expired link.
  EXPECT_TRUE(requests_to("/api/kiv/token").empty());
}

TEST_F(AccountTest, FailedExchangesSpendTheRecordAndKeepTheStoredAccount) {
  struct Case {
    json mode;
    std::string_view error;
  };
  // The bodies of the "no-" and "trailing" modes arrive but are refused by the reader, hence
  // kUnfinished. "slow" outlasts the token time-out and counts as a transport failure, hence
  // kUnreachable.
  const Case cases[] = {
      {"403", kNotYet},           {"500", kUnfinished},      {"no-token", kUnfinished},
      {"no-email", kUnfinished},  {"trailing", kUnfinished}, {"slow", kUnreachable},
  };
  for (const Case& c : cases) {
    // With no account stored, the event has no profile to fall back on; the last part of the test
    // repeats a failure with one stored.
    clear_account(dir_);
    set_modes({{"token", c.mode}});
    const AccountEvent event = account_.complete_sign_in(signed_in_link(), shell_);
    EXPECT_EQ(event.error, std::string(c.error)) << c.mode;
    EXPECT_FALSE(event.profile) << c.mode;
    EXPECT_FALSE(fs::exists(dir_ / kPendingFile)) << c.mode;
    EXPECT_FALSE(fs::exists(dir_ / "account-token")) << c.mode;
    EXPECT_FALSE(fs::exists(dir_ / "account.json")) << c.mode;
  }
  set_modes({{"token", "500"}});
  (void)account_.complete_sign_in(signed_in_link(), shell_);
  // The loop's events were never taken. The newest one comes out, so a later outcome replaces one
  // that nobody fetched.
  EXPECT_EQ(account_event_json(account_.events().take().value()),
            R"({"profile":null,"error":"Sign-in didn't finish. Please try again."})");

  // Null puts the token exchange back to its normal answer.
  set_modes({{"token", nullptr}});
  sign_in_as_rahim();
  set_modes({{"token", "500"}});
  const AccountEvent event = account_.complete_sign_in(signed_in_link(), shell_);
  EXPECT_EQ(account_event_json(event),
            std::string("{\"profile\":") + kRahim + ",\"error\":\"Sign-in didn't finish. Please try again.\"}");
  EXPECT_EQ(profile_json(account_.profile().value()), kRahim);
}

TEST_F(AccountTest, UnreachableSiteAndAMissingRecord) {
  EXPECT_EQ(account_.complete_sign_in("kiv://signed-in?code=c&state=s", shell_).error, std::string(kExpiredLink));
  EXPECT_TRUE(requests_to("/api/kiv/token").empty());
  EXPECT_EQ(requests_to("/api/kiv/ping").size(), 1u);  // a ping after every completion

  // A second Account on the same folder whose site is a loopback port where no listener is
  // expected, so the exchange fails to connect.
  Account offline(client_, clock_, timeouts_, random_, dir_,
                  [](std::string_view) -> std::optional<std::string> { return "http://127.0.0.1:9"; });
  ASSERT_TRUE(offline.start_sign_in(false, shell_).ok());
  // No site hands out a link here, so the state comes from the record; without it the link check
  // would fail before the exchange is tried.
  const std::string state = read_pending(dir_).value().state;
  EXPECT_EQ(offline.complete_sign_in("kiv://signed-in?code=c&state=" + state, shell_).error,
            std::string(kUnreachable));
}

TEST_F(AccountTest, SignInStartsOnlyWithRandomness) {
  random_.works = false;
  EXPECT_EQ(account_.start_sign_in(false, shell_).error().detail, kCouldNotStart);
  // The random source is asked before anything is written or opened, so a failure leaves no record
  // and no browser page.
  EXPECT_TRUE(fs::is_empty(dir_));
  EXPECT_TRUE(shell_.opened().empty());
}

TEST_F(AccountTest, RefreshFromTheSite) {
  EXPECT_FALSE(account_.refresh());  // no token: nothing is sent
  EXPECT_TRUE(requests_to("/api/kiv/me").empty());
  sign_in_as_rahim();

  // Only the avatar's "a" differs from kRahim, which tells a fetched profile from the one stored
  // at sign-in.
  const std::string refreshed = R"({"name":"Rahim Uddin","email":"rahim@example.com",)"
                                R"("image":"https://example.com/rahim.png","avatar":{"a":"refreshed","m":{"b":null,"y":true},"z":1}})";
  EXPECT_EQ(profile_json(account_.refresh().value()), refreshed);
  EXPECT_EQ(requests_to("/api/kiv/me").back()["headers"]["authorization"], "Bearer token-2");
  const std::string stored = core::read_text_file(dir_ / "account.json").value();

  // Whatever goes wrong short of a 401, the caller gets the stored profile and the file keeps its
  // exact bytes.
  for (const char* mode : {"500", "no-email", "image-number", "oversized", "slow"}) {
    set_modes({{"me", mode}});
    EXPECT_EQ(profile_json(account_.refresh().value()), refreshed) << mode;
    EXPECT_EQ(core::read_text_file(dir_ / "account.json").value(), stored) << mode;
  }
  // A refused token signs out locally: both files go, and profile() finds nothing from then on.
  set_modes({{"me", "401"}});
  EXPECT_FALSE(account_.refresh());
  EXPECT_FALSE(fs::exists(dir_ / "account-token"));
  EXPECT_FALSE(fs::exists(dir_ / "account.json"));
  EXPECT_FALSE(account_.profile());
}

TEST_F(AccountTest, PendingRecordIsPrivateAndTwoSpace) {
  ASSERT_TRUE(account_.start_sign_in(false, shell_).ok());
  const std::string text = core::read_text_file(dir_ / kPendingFile).value();
  const Pending pending = read_pending(dir_).value();
  // `at` is the fake clock's kNow in whole seconds, and no line break follows the closing brace.
  EXPECT_EQ(text, "{\n  \"verifier\": \"" + pending.verifier + "\",\n  \"state\": \"" + pending.state +
                      "\",\n  \"at\": 1700000000\n}");
#ifndef _WIN32  // Windows' files are private by their access list
  struct stat st {};
  ASSERT_EQ(::stat((dir_ / kPendingFile).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
#endif
}

}  // namespace
}  // namespace kiv::app
