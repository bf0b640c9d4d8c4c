/*
 * Drives the fake site over its control paths and gives a gtest suite one shared instance.
 * Settings, the request log and the counts live in the site, so each call here is a round trip
 * through control(). The suite starts the site once, and each test's SetUp clears it.
 */
#include "app/src/testing/fake_site/fake_site.h"

#include <optional>
#include <string>

#include "core/src/base/os.h"

namespace kiv::app::testing {

namespace fs = std::filesystem;

std::string FakeSite::http_base() const { return "http://127.0.0.1:" + std::to_string(http_port_); }

std::string FakeSite::https_base() const {
  return "https://127.0.0.1:" + std::to_string(https_port_);
}

void FakeSite::set_scenario(const nlohmann::json& scenario) {
  control("POST", "/__scenario", scenario.dump());
}

void FakeSite::set_modes(const nlohmann::json& modes) { control("POST", "/__modes", modes.dump()); }

nlohmann::json FakeSite::requests() const { return control("GET", "/__requests", {})["requests"]; }

int FakeSite::connections() const {
  // get<int> throws when the answer has no such count.
  return control("GET", "/__requests", {})["connections"].get<int>();
}

int FakeSite::connections(const std::string& scheme) const {
  return control("GET", "/__requests", {})["connectionsBy"][scheme].get<int>();
}

void FakeSite::reset() { control("POST", "/__reset", {}); }

std::unique_ptr<FakeSite> FakeSiteTest::site_;

namespace {
fs::path suite_folder() {
  // The process id keeps test programs running at once apart, and setup and teardown compute the
  // same path.
  const std::optional<std::string> base = core::os::environment_variable("KIV_TEST_TMP");
  return fs::path(base ? *base : fs::temp_directory_path().string()) /
         ("fake-site-" + std::to_string(core::os::process_id()));
}
}  // namespace

void FakeSiteTest::SetUpTestSuite() {
  fs::create_directories(suite_folder());
  site_ = FakeSite::start(suite_folder());
}

void FakeSiteTest::TearDownTestSuite() {
  // The site stops before its folder is removed.
  site_.reset();
  std::error_code ignored;
  fs::remove_all(suite_folder(), ignored);
}

void FakeSiteTest::SetUp() {
  // A fatal failure here makes gtest skip the test body, so site() is not reached with a null
  // pointer.
  ASSERT_NE(site_, nullptr) << "the fake site is not running";
  site_->reset();
}

FakeSite& FakeSiteTest::site() { return *site_; }

}  // namespace kiv::app::testing
