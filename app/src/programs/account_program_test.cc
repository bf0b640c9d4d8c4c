// The browser sign-in as a user goes through it: the page asks `kiv` to
// sign in, the browser (the test) visits the start page, and the site's
// link starts the program a second time, which hands it to the running
// window. The site is the fake one on loopback; the browser opener is a
// script that prints the address it is given on the window's channel.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/src/testing/fake_site/fake_site.h"
#include "core/src/base/file_io.h"
#include "core/src/testing/child_process.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::app {
namespace {

namespace fs = std::filesystem;
using core::testing::ChildProcess;
using core::testing::EnvironmentChanges;
using json = nlohmann::json;

class AccountProgramTest : public testing::FakeSiteTest {
 protected:
  AccountProgramTest() {
    char name[] = "/tmp/kiv-run-XXXXXX";
    runtime_ = ::mkdtemp(name);
    fs::create_directories(dir_ / "appdata");
    fs::create_directories(dir_ / "bin");
    std::ofstream(dir_ / "bin" / "xdg-open") << "#!/bin/sh\nprintf '{\"opened\":\"%s\"}\\n' \"$1\"\n";
    fs::permissions(dir_ / "bin" / "xdg-open", fs::perms::owner_all);
  }
  ~AccountProgramTest() override { fs::remove_all(runtime_); }

  std::unique_ptr<ChildProcess> start_kiv(std::vector<std::string> args = {}) {
    args.insert(args.begin(), KIV_BINARY);
    const char* path = std::getenv("PATH");
    auto child = std::make_unique<ChildProcess>(
        args, EnvironmentChanges{{"APPDATA", (dir_ / "appdata").string()},
                                 {"XDG_RUNTIME_DIR", runtime_.string()},
                                 {"XDG_CONFIG_HOME", (dir_ / "config").string()},
                                 {"LOCALAPPDATA", (dir_ / "localappdata").string()},
                                 {"WINDIR", (dir_ / "windows").string()},
                                 {"PATH", (dir_ / "bin").string() + ":" + (path ? path : "/usr/bin:/bin")},
                                 {"KIV_SITE", site().http_base()}});
    EXPECT_TRUE(child->started());
    return child;
  }

  std::vector<json> pings_with(const std::string& authorization) {
    std::vector<json> out;
    for (const json& r : site().requests()) {
      if (r["target"] == "/api/kiv/ping" && r["headers"].value("authorization", "") == authorization) out.push_back(r);
    }
    return out;
  }

  fs::path dir_ = core::testing::scratch_folder();
  fs::path runtime_;
};

TEST_F(AccountProgramTest, BrowserSignInEndToEnd) {
  auto window = start_kiv();
  window->write("{\"id\":1,\"cmd\":\"sign_in\",\"args\":{\"signup\":false}}\n");
  std::string opened;
  for (int line = 0; line < 2; ++line) {
    const json read = json::parse(window->read_line().value_or("null"));
    if (read.contains("opened")) opened = read["opened"];
    else EXPECT_EQ(read, json::parse(R"({"id":1,"ok":null})"));
  }
  ASSERT_EQ(opened.rfind(site().http_base() + "/api/kiv/start?challenge=", 0), 0u) << opened;

  const std::string link = site().location_of(opened);
  ASSERT_EQ(link.rfind("kiv://signed-in?code=", 0), 0u) << link;
  auto later = start_kiv({link});
  EXPECT_EQ(later->wait(), 0);

  const std::string profile =
      R"({"name":"Rahim Uddin","email":"rahim@example.com","image":"https://example.com/rahim.png",)"
      R"("avatar":{"a":"first","m":{"b":null,"y":true},"z":1}})";
  const std::string event = "{\"profile\":" + profile + ",\"error\":null}";
  EXPECT_EQ(window->read_line(), "{\"event\":\"account\",\"payload\":" + event + "}");
  window->write("{\"id\":2,\"cmd\":\"account_event\"}\n{\"id\":3,\"cmd\":\"account_event\"}\n");
  EXPECT_EQ(window->read_line(), "{\"id\":2,\"ok\":" + event + "}");
  EXPECT_EQ(window->read_line(), R"({"id":3,"ok":null})");

  const fs::path data = dir_ / "appdata" / "Kiv";
  EXPECT_EQ(core::read_text_file(data / "account.json").value().substr(0, 29), "{\n  \"name\": \"Rahim Uddin\",\n  ");
  EXPECT_FALSE(fs::exists(data / "account-pending.json"));
  const std::string token = core::read_text_file(data / "account-token").value();

  // The completion's ping carries the new token; it follows the event.
  for (int i = 0; i < 500 && pings_with("Bearer " + token).empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(pings_with("Bearer " + token).size(), 1u);
  window->close_input();
  EXPECT_EQ(window->wait(), 0);
}

}  // namespace
}  // namespace kiv::app
