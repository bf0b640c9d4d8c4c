// The road of one update through the real program: the page's automatic
// check answers that a download has started, the download sends the event
// `update` once the installer is verified and staged, and the next check
// answers ready from what is staged without fetching the installer. The
// site is the fake one on loopback, on its http port.
#include <gtest/gtest.h>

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

class UpdateProgramTest : public testing::FakeSiteTest {
 protected:
  UpdateProgramTest() {
    char name[] = "/tmp/kiv-run-XXXXXX";
    runtime_ = ::mkdtemp(name);
  }
  ~UpdateProgramTest() override { fs::remove_all(runtime_); }

  std::unique_ptr<ChildProcess> start_kiv() {
    auto child = std::make_unique<ChildProcess>(
        std::vector<std::string>{KIV_BINARY},
        EnvironmentChanges{{"APPDATA", (dir_ / "appdata").string()},
                           {"XDG_RUNTIME_DIR", runtime_.string()},
                           {"XDG_CONFIG_HOME", (dir_ / "config").string()},
                           {"LOCALAPPDATA", (dir_ / "localappdata").string()},
                           {"WINDIR", (dir_ / "windows").string()},
                           {"KIV_SITE", site().http_base() + "/update-http/no-notes"}});
    EXPECT_TRUE(child->started());
    return child;
  }

  fs::path dir_ = core::testing::scratch_folder();
  fs::path runtime_;
};

TEST_F(UpdateProgramTest, TheRoadOfOneUpdate) {
  auto window = start_kiv();
  window->write("{\"id\":1,\"cmd\":\"check_update\"}\n");
  json answer;
  json event;
  for (int line = 0; line < 2; ++line) {
    const json read = json::parse(window->read_line().value_or("null"));
    (read.contains("event") ? event : answer) = read;
  }
  const json status = {{"version", "0.2.0"}, {"download", site().http_base() + "/download"}, {"notes", nullptr}};
  json downloading = status;
  downloading["ready"] = false;
  downloading["downloading"] = true;
  EXPECT_EQ(answer, (json{{"id", 1}, {"ok", downloading}}));
  json ready = status;
  ready["ready"] = true;
  ready["downloading"] = false;
  EXPECT_EQ(event, (json{{"event", "update"}, {"payload", ready}}));

  const fs::path updates = dir_ / "appdata" / "Kiv" / "Updates";
  EXPECT_EQ(core::read_text_file(updates / "ready.json").value_or(""),
            R"({"version":"0.2.0","notes":null,"installer":")" +
                (updates / "Kiv-Keyboard-Setup-0.2.0.exe").string() + "\"}");

  site().reset();
  window->write("{\"id\":2,\"cmd\":\"check_update\"}\n");
  EXPECT_EQ(json::parse(window->read_line().value_or("null")), (json{{"id", 2}, {"ok", ready}}));
  ASSERT_EQ(site().requests().size(), 1u);
  EXPECT_EQ(site().requests()[0]["target"], "/update-http/no-notes/kiv-keyboard/latest.json");
  window->close_input();
  EXPECT_EQ(window->wait(), 0);
}

}  // namespace
}  // namespace kiv::app
