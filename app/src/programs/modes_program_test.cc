// `kiv`'s modes beside the settings window as they are started: the tray
// updater on the headless tray (JSON lines on its standard streams,
// SIGTERM as the end of the logon) with a stand-in Windows for its tools,
// the elevated install step, and the weekly report, all against the fake
// site on loopback. Every start has its own data, runtime and registry
// folders.
#include <gtest/gtest.h>
#include <signal.h>

#include <thread>

#include <nlohmann/json.hpp>

#include "app/src/modes/update_finish.h"
#include "app/src/registry/file_backed_registry.h"
#include "app/src/testing/fake_site/fake_site.h"
#include "app/src/testing/stand_in_windows.h"
#include "app/src/update/install_request.h"
#include "core/src/testing/child_process.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::app {
namespace {

using testing::StandInWindows;

namespace fs = std::filesystem;
using core::testing::ChildProcess;
using core::testing::EnvironmentChanges;
using json = nlohmann::json;
using core::testing::read;
using core::testing::write;

// Drives the built `kiv` as a child process and checks what it leaves outside itself: lines on its
// streams, its exit status, files in the updates folder, logged tool calls and requests to the
// site. The fixture joins test and child through the environment, so a file or registry value
// written here before start() is what the child finds. The tray tests are a dialogue whose order
// matters: read the expected line, write the reply, read the next. One request id names both the
// marker file's content and the result file looked for afterwards.
constexpr char kRequest[] = "6f1c2a3b-4d5e-4f60-8a7b-9c0d1e2f3a4b";

class ModesProgramTest : public testing::FakeSiteTest {
 protected:
  ModesProgramTest() {
    char name[] = "/tmp/kiv-run-XXXXXX";  // a socket path must stay short
    // mkdtemp fills in the X's in place, so `name` has to be a writable array and not a pointer to
    // a literal.
    runtime_ = ::mkdtemp(name);
  }
  ~ModesProgramTest() override { fs::remove_all(runtime_); }

  // The binary's path goes in front as the child's first argument. `site_path` is added to the
  // site's base address, so a test picks the answers the child gets by path, as with
  // "/update-http/not-newer".
  std::unique_ptr<ChildProcess> start(std::vector<std::string> args, const std::string& site_path = "") {
    args.insert(args.begin(), KIV_BINARY);
    auto child = std::make_unique<ChildProcess>(
        args, EnvironmentChanges{{"APPDATA", (dir_ / "appdata").string()},
                                 {"XDG_RUNTIME_DIR", runtime_.string()},
                                 {"XDG_CONFIG_HOME", (dir_ / "config").string()},
                                 {"SystemRoot", windows_.folder().string()},
                                 {"KIV_SITE", site().http_base() + site_path}});
    EXPECT_TRUE(child->started());
    return child;
  }
  // The next line the tray writes, as JSON (null when none comes).
  static json next(ChildProcess& kiv) { return json::parse(kiv.read_line().value_or("null")); }
  // Skips lines until one that has `key`.
  static json next_with(ChildProcess& kiv, const std::string& key) {
    // The limit keeps a tray that writes other lines from holding the test. A null result, from
    // here or from next(), can still be indexed by the caller: the comparison then fails without a
    // crash.
    for (int i = 0; i < 20; ++i) {
      json line = next(kiv);
      if (line.is_null() || line.contains(key)) return line;
    }
    return nullptr;
  }
  // The stand-in's calls of one tool, once one of `words` words (the tool
  // and its arguments) is logged whole: the tool is not waited for.
  std::vector<std::vector<std::string>> calls_of(const std::string& tool, size_t words) const {
    std::vector<std::vector<std::string>> calls;
    // Up to 500 looks, 10 ms apart, give the tool about 5 seconds. After that the calls seen so
    // far are returned, so the failed comparison shows them.
    for (int i = 0; i < 500; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      // Each look reads the whole log again; without this the calls of earlier looks would be
      // counted twice.
      calls.clear();
      bool whole = false;
      for (const auto& call : windows_.calls()) {
        if (call.empty() || call[0] != tool) continue;
        calls.push_back(call);
        whole |= call.size() >= words;
      }
      if (whole) break;
    }
    return calls;
  }
  fs::path updates() const { return dir_ / "appdata" / "Kiv" / "Updates"; }

  // Links in the scratch path are resolved, so the one the install test makes is the only link in
  // the folder it passes. Declared before `windows_`, which is built from it.
  fs::path dir_ = fs::canonical(core::testing::scratch_folder());
  fs::path runtime_;
  StandInWindows windows_{dir_ / "Windows"};
};

TEST_F(ModesProgramTest, OneTrayUpdaterPerLogonDrivenFromItsInput) {
  auto first = start({"--updater"}, "/update-http/not-newer");
  EXPECT_EQ(next(*first), (json{{"icon", "add"}, {"tip", "Kiv Keyboard"}}));
  EXPECT_EQ(next(*first), (json{{"icon", "modify"}, {"tip", "Kiv Keyboard"}}));  // the first check

  // Shares the runtime folder with the first, which must still be running here: the second then
  // ends quietly with status 0.
  auto second = start({"--updater"});
  second->close_input();
  EXPECT_EQ(second->read_rest_of_output(), "");
  EXPECT_EQ(second->wait(), 0);

  first->write("{\"event\":\"select\"}\n");
  EXPECT_EQ(next(*first)["menu"][0], (json{{"id", 3}, {"text", "Check for updates"}, {"enabled", true}}));
  // 3 is the id the menu line gave for "Check for updates".
  first->write("{\"pick\":3}\n");
  EXPECT_EQ(next_with(*first, "box")["box"]["text"], "You\u2019re using the latest Kiv (0.1.9).");
  first->write("{\"answer\":\"ok\"}\n");
  EXPECT_EQ(next(*first), (json{{"icon", "modify"}, {"tip", "Kiv Keyboard"}}));

  ::kill(first->pid(), SIGTERM);
  EXPECT_EQ(next_with(*first, "icon"), (json{{"icon", "remove"}}));
  EXPECT_EQ(first->wait(), 0);
}

TEST_F(ModesProgramTest, TheFinishOfAnUpdateAsksForTheRestartAndRunsShutdown) {
  write(updates() / kAfterUpdateFile, after_update_json({true, kRequest}));
  FileBackedRegistry registry{RegistryFolders::in(dir_ / "config/kiv/registry")};
  auto key = registry.create(Hive::kLocalMachine, kSessionManagerKey);
  ASSERT_TRUE(key.ok());
  // The zeros are added as characters because a conversion from the literal would stop at the
  // first one. The path followed by an empty string is how Windows notes a file to delete at the
  // next start.
  const std::u16string entries = std::u16string(u"\\??\\C:\\Program Files\\Kiv\\tsf-0.1.9\\x64\\kiv_tsf.dll") +
                                 u'\0' + u'\0';
  // Type 7 is REG_MULTI_SZ. The size is in bytes: 50 characters of path and 2 zeros are 52 units,
  // so 104 bytes.
  core::RegistryValue value{7, std::string(reinterpret_cast<const char*>(entries.data()), entries.size() * 2)};
  ASSERT_TRUE((*key)->set(kPendingRenamesValue, value).ok());

  auto kiv = start({"--updater", "--after-update"}, "/update-http/not-newer");
  const json box = next(*kiv)["box"];
  EXPECT_EQ(box, (json{{"caption", "Kiv Keyboard"}, {"text", restart_prompt_text()}, {"icon", "information"},
                       {"buttons", "yes-no"}}));
  // The marker is already gone while the question is still open, before any answer is written.
  EXPECT_FALSE(fs::exists(updates() / kAfterUpdateFile));
  kiv->write("{\"answer\":\"yes\"}\n");
  EXPECT_EQ(next(*kiv), (json{{"icon", "add"}, {"tip", "Kiv Keyboard"}}));
  // Six words are the tool, its four switches and values, and the message as one argument.
  EXPECT_EQ(calls_of("shutdown", 6),
            (std::vector<std::vector<std::string>>{{"shutdown", "/r", "/t", "30", "/c",
                                                    "Kiv Keyboard is restarting your PC to finish its update. "
                                                    "Save your work now."}}));
  ::kill(kiv->pid(), SIGTERM);
  EXPECT_EQ(kiv->wait(), 0);
}

TEST_F(ModesProgramTest, TheInstallStepTellsTheRequesterAndRefusesALinkedFolder) {
  write(updates() / kAfterUpdateFile, after_update_json({false, kRequest}));
  auto step = start({"--install-update", "--from", updates().string()});
  step->close_input();
  EXPECT_EQ(step->wait(), 0);
  EXPECT_EQ(read(*install_result_path(updates(), kRequest)), "\"No valid staged update exists.\"");

  // Removed so that the check after the linked run can't be met by the first run's file.
  fs::remove(*install_result_path(updates(), kRequest));
  fs::create_directory_symlink(updates(), dir_ / "Link");
  auto linked = start({"--install-update", "--from", (dir_ / "Link").string()});
  linked->close_input();
  EXPECT_NE(linked->read_rest_of_errors().find("The updates folder is unsafe"), std::string::npos);
  EXPECT_EQ(linked->wait(), 0);
  EXPECT_FALSE(fs::exists(*install_result_path(updates(), kRequest)));
  EXPECT_TRUE(site().requests().empty());
}

TEST_F(ModesProgramTest, TheReportWithSharingOffOnlyPings) {
  auto report = start({"--check-pc", "--report"});
  report->close_input();
  EXPECT_EQ(report->wait(), 0);
  // Stops the test here on any other count, since the next line indexes the first request.
  ASSERT_EQ(site().requests().size(), 1u);
  EXPECT_EQ(site().requests()[0]["target"], "/api/kiv/ping");
}

}  // namespace
}  // namespace kiv::app
