/*
 * Checks the ping's exact body, the days, token and installation id it carries, and what a
 * redirect does to it. The first fixture gives send_usage_ping a scratch folder, a fixed clock and
 * fixed random bytes; a test writes files there, calls ping() and looks at the one request that
 * the fake client recorded. The site fixture sends the same ping through the system's web client
 * to a fake site, so that real redirect handling is covered.
 */
#include "app/src/account/usage_ping.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <fstream>

#include "app/src/account/account_files.h"
#include "app/src/online/trust.h"
#include "app/src/online/web_client.h"
#include "app/src/testing/fake_site/fake_site.h"
#include "app/src/testing/fake_web_client.h"
#include "core/src/base/file_io.h"
#include "core/src/testing/fake_clock.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::app {
namespace {

using testing::FakeWebClient;

namespace fs = std::filesystem;
namespace chr = std::chrono;

constexpr const char* kId = "0b6f6d9e-3c55-4e8f-9a51-2f7c1d3e4a10";

// Fills with a fixed byte, or fails.
class FixedRandom final : public RandomSource {
 public:
  explicit FixedRandom(bool works = true) : works_(works) {}
  bool fill(std::span<uint8_t> bytes) override {
    for (uint8_t& b : bytes) b = 0xAB;
    return works_;
  }

 private:
  bool works_;
};

// The local date `days` after the date of `now` ("%Y-%m-%d").
std::string local_date(chr::system_clock::time_point now, int days) {
  // ping_cutoff takes the window off again, so adding it first leaves only the shift by `days`, in
  // the same local format that the ping uses.
  return ping_cutoff(now + chr::seconds(kPingWindow) + chr::hours(24) * days);
}

class UsagePingTest : public ::testing::Test {
 protected:
  // Binary mode keeps "\r\n" as given on every platform. The temporary stream closes at the end of
  // the statement, so the file is complete before a ping reads it.
  void write(std::string_view name, std::string_view text) { std::ofstream(dir_ / name, std::ios::binary) << text; }
  WebRequest ping() {
    // A new client for each call keeps the expected count at one, even when a test pings several
    // times.
    FakeWebClient web;
    send_usage_ping(web, clock_, Timeouts{}, env_, random_, dir_);
    const std::vector<WebRequest> sent = web.requests();
    EXPECT_EQ(sent.size(), 1u);
    // A test that failed the count above still goes on, so the empty case must not reach sent[0].
    return sent.empty() ? WebRequest{} : sent[0];
  }

  fs::path dir_ = core::testing::scratch_folder();
  // Noon, so that whole days from it stay on their dates.
  core::testing::FakeWallClock clock_{chr::system_clock::from_time_t(1'700'049'600)};
  FixedRandom random_;
  // Only the site's base is answered; any other name looked up counts as unset.
  core::EnvLookup env_ = [](std::string_view name) -> std::optional<std::string> {
    if (name == "KIV_SITE") return "https://site.example";
    return std::nullopt;
  };
};

TEST_F(UsagePingTest, BodyIsByteExact) {
  core::Stats stats;
  // The days are out of order to show the sorting, and the last one lies before the cutoff.
  stats.daily = {{"2023-11-15", 12}, {"2023-11-14", 3}, {"2023-10-01", 9}};
  // The version is spelled out here, so a change of kOwnVersion has to be made in this text too.
  EXPECT_EQ(usage_ping_body(stats, "2023-10-16", kId),
            std::string("{\"days\":{\"2023-11-14\":3,\"2023-11-15\":12},\"installId\":\"") + kId +
                "\",\"os\":\"Windows\",\"platform\":\"windows\",\"version\":\"0.1.9\"}");
  EXPECT_EQ(usage_ping_body(core::Stats{}, "2023-10-16", kId).substr(0, 19), "{\"days\":{},\"install");
}

TEST_F(UsagePingTest, SendsTheLastMonthAndAnyLaterDay) {
  const auto now = clock_.now();
  std::string stats = "{\"daily\":{";
  // The 41 days run from well before the window to tomorrow, with counts from 61 to 101.
  for (int day = -39; day <= 1; ++day) {
    stats += (day == -39 ? "\"" : ",\"") + local_date(now, day) + "\":" + std::to_string(100 + day);
  }
  write("stats.json", stats + "}}");
  const WebRequest sent = ping();
  EXPECT_EQ(sent.address, "https://site.example/api/kiv/ping");
  EXPECT_EQ(sent.method, WebMethod::kPost);
  EXPECT_EQ(sent.timeout, chr::milliseconds(10000));
  EXPECT_EQ(sent.content_type, "application/json");
  EXPECT_FALSE(sent.authorization);
  const std::string body = sent.body.value_or("");
  // Day -31 is just below the cutoff and must be missing; day -30 equals it and must be there,
  // since only smaller keys are skipped.
  EXPECT_EQ(body.find(local_date(now, -31)), std::string::npos);
  for (int day = -30; day <= 1; ++day) EXPECT_NE(body.find(local_date(now, day)), std::string::npos) << day;
}

TEST_F(UsagePingTest, BearerOnlyWithAStoredToken) {
  // A file of nothing but white space counts as no token, and the line end after a real one must
  // not reach the header.
  write("account-token", " \n\t");
  EXPECT_FALSE(ping().authorization);
  write("account-token", "tok-1\r\n");
  EXPECT_EQ(ping().authorization, "Bearer tok-1");
}

TEST_F(UsagePingTest, InstallIdIsKeptAsWrittenOrReplaced) {
  struct Case {
    std::string file;
    std::optional<std::string> sent;  // none: a new id replaces the file
  };
  // White space around an id is left out of the ping, but its case, braces and prefix are sent as
  // written. Braces are accepted only around the hyphenated form, so the last row gets a new id.
  const Case cases[] = {
      {"0B6F6D9E-3C55-4E8F-9A51-2F7C1D3E4A10\n", "0B6F6D9E-3C55-4E8F-9A51-2F7C1D3E4A10"},
      {" {0b6f6d9e-3c55-4e8f-9a51-2f7c1d3e4a10} ", "{0b6f6d9e-3c55-4e8f-9a51-2f7c1d3e4a10}"},
      {"urn:uuid:0b6f6d9e-3c55-4e8f-9a51-2f7c1d3e4a10", "urn:uuid:0b6f6d9e-3c55-4e8f-9a51-2f7c1d3e4a10"},
      {"0b6f6d9e3c554e8f9a512f7c1d3e4a10", "0b6f6d9e3c554e8f9a512f7c1d3e4a10"},
      {"hello", std::nullopt},
      {"{0b6f6d9e3c554e8f9a512f7c1d3e4a10}", std::nullopt},
  };
  // This is the id made from bytes of 0xAB: the version digit becomes 4, and the fourth group
  // already starts with the bits 10 that the variant needs.
  const std::string made = "abababab-abab-4bab-abab-abababababab";
  for (const Case& c : cases) {
    write("install-id", c.file);
    const std::string body = ping().body.value_or("");
    EXPECT_NE(body.find("\"installId\":\"" + c.sent.value_or(made) + "\""), std::string::npos) << c.file;
    // An accepted file stays as it was, outer blanks included; a replaced one holds the new id
    // with no line end.
    EXPECT_EQ(core::read_text_file(dir_ / "install-id").value(), c.sent ? c.file : made) << c.file;
  }
  fs::remove(dir_ / "install-id");
  EXPECT_EQ(install_id(dir_, random_), made);
  EXPECT_EQ(core::read_text_file(dir_ / "install-id").value(), made);
}

#ifndef _WIN32
// The ended program is a forked child, whose id is free once it is reaped.
TEST_F(UsagePingTest, AnIdThatAnEndedProgramLeftHalfWrittenIsCleared) {
  const pid_t child = ::fork();
  // _exit ends the child without running the exit handlers or flushing the output buffers it
  // copied from the test program.
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  // The temporary names carry a process id, which is how a leftover is told from a file still in
  // use.
  const fs::path left = dir_ / ("install-id." + std::to_string(child) + ".0.tmp");
  // This process is alive, so its file must survive the clearing that removes the child's.
  const fs::path own = dir_ / ("install-id." + std::to_string(::getpid()) + ".9.tmp");
  write(left.filename().string(), "abababab-abab-4bab");
  write(own.filename().string(), "being written");
  EXPECT_EQ(install_id(dir_, random_), "abababab-abab-4bab-abab-abababababab");
  EXPECT_FALSE(fs::exists(left));
  EXPECT_TRUE(fs::exists(own));
}
#endif

// The ping through this platform's client to the fake site, whose http port is the
// ping's origin and whose https port another one.
class UsagePingSiteTest : public testing::FakeSiteTest {
 protected:
  void send() {
    // The fake site's certificate is added to the trusted ones, so a redirect to https is not
    // stopped merely because the certificate is unknown.
    std::unique_ptr<WebClient> web = system_web_client(std::string(builtin_trust_pem()) + site().certificate_pem(), chr::seconds(5));
    const std::string base = site().http_base();
    // The base is captured by value, so the lookup holds its own copy.
    const core::EnvLookup env = [base](std::string_view name) -> std::optional<std::string> {
      if (name == "KIV_SITE") return base;
      return std::nullopt;
    };
    FixedRandom random;
    send_usage_ping(*web, clock_, Timeouts{}, env, random, dir_);
  }
  void redirect_ping_to(const std::string& base) {
    site().set_scenario({{"path", "/api/kiv/ping"},
                         {"method", "POST"},
                         {"redirectTo", base + "/landing"},
                         {"redirectStatus", 307}});
    site().set_scenario({{"path", "/landing"}, {"body", "{}"}});
  }

  fs::path dir_ = core::testing::scratch_folder();
  core::testing::FakeWallClock clock_{chr::system_clock::from_time_t(1'700'049'600)};
};

TEST_F(UsagePingSiteTest, A307ElsewhereGetsNothingAndOneHomeGetsTheBodyAgain) {
  // The https base differs in scheme and port, so it is another origin: the ping must end at the
  // first answer, with one request and no connection there.
  redirect_ping_to(site().https_base());
  send();
  EXPECT_EQ(site().connections("https"), 0);
  ASSERT_EQ(site().requests().size(), 1u);

  // Without the reset, the request from the first half would be counted among the two expected
  // below.
  site().reset();
  redirect_ping_to(site().http_base());
  send();
  const nlohmann::json sent = site().requests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1]["target"], "/landing");
  EXPECT_EQ(sent[1]["method"], "POST");
  // The request at index 0 is the ping itself and index 1 the one to /landing; equal bodies show
  // that nothing was lost on the way.
  EXPECT_EQ(sent[1]["body"], sent[0]["body"]);
  EXPECT_NE(sent[1]["body"].get<std::string>().find("installId"), std::string::npos);
}

}  // namespace
}  // namespace kiv::app
