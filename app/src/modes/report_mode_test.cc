/*
 * Runs the report mode against a fake site, with a scratch data folder and a fixed clock, and
 * checks which requests went out and whether shared.json was written. SetUp() leaves enough
 * learned words for a report and an account token, but no settings file, so a test turns sharing
 * on with share() before run(). Requests pile up at the site until reset(), which is why tests
 * with several runs call it in between.
 */
#include "app/src/modes/report_mode.h"

#include <gtest/gtest.h>

#include <memory>

#include <nlohmann/json.hpp>

#include "app/src/online/web_client.h"
#include "app/src/online/trust.h"
#include "app/src/testing/fake_site/fake_site.h"
#include "core/src/base/utf.h"
#include "core/src/records/learning.h"
#include "core/src/suggest/report.h"
#include "core/src/testing/fake_clock.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::app {
namespace {

namespace fs = std::filesystem;
using core::testing::read;
using core::testing::write;
using json = nlohmann::json;

// Seconds since the Unix epoch, fixed so that repeated runs fall in the same week.
constexpr int64_t kNow = 1'700'000'000;

class ReportModeTest : public testing::FakeSiteTest {
 protected:
  void SetUp() override {
    FakeSiteTest::SetUp();
    dir_ = core::testing::scratch_folder();
    // Twenty new words, each counted often enough: a report samples some.
    core::Learned learned;
    // Second letters from 0x0996 to 0x09A9, each after the same first letter, give twenty
    // different words of two characters.
    for (char32_t second = 0x0996; second < 0x0996 + 20; ++second) {
      std::string word;
      core::append_utf8(word, U'\u0995');
      core::append_utf8(word, second);
      learned.new_words[word] = 5;
      words_.push_back(word);
    }
    write(dir_ / "learned.json", core::write_learned(learned));
    // Belongs in the ping's header only; its presence here gives the check that the report carries
    // no token its meaning.
    write(dir_ / "account-token", "secret-token");
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  bool run() {
    RandomSource& random = random_;
    // Only KIV_SITE is answered, with the fake site's base; every other name is unset. The empty
    // last member means there is no language model.
    const ReportParts parts{web_, clock_, timeouts_, [this](std::string_view name) -> std::optional<std::string> {
                              if (name == "KIV_SITE") return site().http_base();
                              return std::nullopt;
                            },
                            random, dir_, {}};
    return run_report_mode(parts);
  }
  void share(bool on) { write(dir_ / "settings.json", on ? R"({"shareLearning":true})" : R"({"shareLearning":false})"); }
  std::vector<std::string> targets() {
    std::vector<std::string> out;
    for (const json& request : site().requests()) out.push_back(request["target"]);
    return out;
  }

  fs::path dir_;
  std::vector<std::string> words_;
  core::testing::FakeWallClock clock_{std::chrono::system_clock::time_point(std::chrono::seconds(kNow))};
  // Has to come before web_, which refers to the object it owns.
  std::unique_ptr<WebClient> web_owner_ = system_web_client(std::string(builtin_trust_pem()), std::chrono::seconds(5));
  WebClient& web_ = *web_owner_;
  Timeouts timeouts_ = Timeouts{}.scaled(0.2);
  SystemRandom random_;
};

TEST_F(ReportModeTest, WithSharingOffOnlyThePingGoes) {
  // First without a settings file, then with sharing set to false: leaving the setting out must
  // mean off.
  for (const bool settings_file : {false, true}) {
    site().reset();
    if (settings_file) share(false);
    EXPECT_FALSE(run());
    EXPECT_EQ(targets(), (std::vector<std::string>{"/api/kiv/ping"}));
    EXPECT_FALSE(fs::exists(dir_ / "shared.json"));
  }
}

TEST_F(ReportModeTest, WithSharingOnOneReportGoesWithoutAToken) {
  share(true);
  EXPECT_TRUE(run());
  // The order counts too: the ping comes first.
  EXPECT_EQ(targets(), (std::vector<std::string>{"/api/kiv/ping", "/api/kiv/learn"}));
  const json ping = site().requests()[0];
  EXPECT_EQ(ping["headers"]["authorization"], "Bearer secret-token");

  const json learn = site().requests()[1];
  EXPECT_EQ(learn["method"], "POST");
  EXPECT_EQ(learn["headers"]["content-type"], "application/json");
  EXPECT_FALSE(learn["headers"].contains("authorization"));
  const json report = json::parse(learn["body"].get<std::string>());
  std::vector<std::string> keys;
  for (const auto& [key, value] : report.items()) keys.push_back(key);
  // The JSON object iterates its keys in sorted order, so this compares the exact set of fields
  // and fails if the report gains one.
  EXPECT_EQ(keys, (std::vector<std::string>{"installId", "pairs", "platform", "version", "week", "words"}));
  EXPECT_EQ(learn["body"].get<std::string>().find(' '), std::string::npos);  // compact
  EXPECT_EQ(report["installId"], read(dir_ / "install-id"));
  EXPECT_EQ(report["platform"], "windows");
  EXPECT_EQ(report["version"], "0.1.9");
  EXPECT_EQ(report["week"], core::iso_week(clock_.now()));
  EXPECT_EQ(report["pairs"], json::array());
  ASSERT_FALSE(report["words"].empty());
  // The report holds a sample, so the test asks only that each word sent is one of those learned,
  // not which or how many.
  for (const json& word : report["words"]) {
    EXPECT_NE(std::find(words_.begin(), words_.end(), word.get<std::string>()), words_.end());
  }

  // Recorded as sent: the same week asks nothing more of the site.
  const core::Shared shared = *core::read_shared(read(dir_ / "shared.json"));
  EXPECT_EQ(shared.week, report["week"]);
  EXPECT_EQ(shared.words.size(), report["words"].size());
  site().reset();
  // The clock has not moved, so shared.json already covers this week and only the ping goes out.
  EXPECT_FALSE(run());
  EXPECT_EQ(targets(), (std::vector<std::string>{"/api/kiv/ping"}));
}

TEST_F(ReportModeTest, AnErrorStatusLeavesTheReportUnsent) {
  share(true);
  // The second round shares its data folder with the first, so it also shows that a report refused
  // with 404 is sent again on the next run.
  for (const int status : {404, 500}) {
    SCOPED_TRACE(status);
    site().reset();
    site().set_scenario({{"path", "/api/kiv/learn"}, {"status", status}, {"body", "{}"}});
    EXPECT_FALSE(run());
    EXPECT_EQ(targets(), (std::vector<std::string>{"/api/kiv/ping", "/api/kiv/learn"}));
    EXPECT_FALSE(fs::exists(dir_ / "shared.json"));
  }
  // A success status with a body that is no JSON at all still counts.
  site().reset();
  site().set_scenario({{"path", "/api/kiv/learn"}, {"status", 202}, {"body", "accepted, thanks"}});
  EXPECT_TRUE(run());
  EXPECT_TRUE(fs::exists(dir_ / "shared.json"));
}

}  // namespace
}  // namespace kiv::app
