// `kiv`'s installation modes and `kiv-app`'s system commands as a user
// starts them, on a stand-in Windows in the test's folder: the file-backed
// registry of XDG_CONFIG_HOME, the tools of SystemRoot (scripts that log
// their arguments) and an installation in KIV_INSTALL_DIR.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/src/registry/file_backed_registry.h"
#include "app/src/testing/stand_in_windows.h"
#include "core/src/base/file_io.h"
#include "core/src/base/json.h"
#include "core/src/testing/child_process.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::app {
namespace {

using testing::StandInWindows;

namespace fs = std::filesystem;
using core::testing::ChildProcess;
using core::testing::EnvironmentChanges;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Runs `kiv` and `kiv-app` to their end against a prepared machine and checks exit statuses,
// report text, registry values and logged tool calls. The fixture's constructor writes the facts
// about Windows, install() adds the keyboard's libraries and registration, and run() points the
// child at the same folders. Test and child therefore share one registry on disk: what either
// writes, the other can see. State lasts across the runs within a test, so the order of its steps
// matters.
constexpr const char* kClass = "{2CF33833-82FA-4121-A523-2CAA8743490D}";
// The language's key in the user's profile; removing it stands for the user taking the keyboard
// out of the list.
constexpr const char* kBangla = "Control Panel\\International\\User Profile\\bn-BD";

class SystemProgramTest : public ::testing::Test {
 protected:
  SystemProgramTest() {
    // With these values the report says "Text input service: Running."
    windows_.service("TextInputManagementService", 2, 4);
    set(Hive::kLocalMachine, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "CurrentBuild",
        core::registry_sz("19045"));
    set(Hive::kLocalMachine, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "CurrentMajorVersionNumber",
        registry_dword(10));
    set(Hive::kLocalMachine, "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment",
        "PROCESSOR_ARCHITECTURE", core::registry_sz("AMD64"));
    set(Hive::kLocalMachine,
        "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{76DD184B-88F3-4DDE-80DD-AC0096DA51C9}_is1",
        "DisplayVersion", core::registry_sz("0.1.9"));
  }

  // A failed ASSERT leaves only this helper: the test is marked as failed but goes on.
  void set(Hive hive, const std::string& key, const std::string& name, const core::RegistryValue& value,
           RegistryView view = RegistryView::k64) {
    auto opened = registry_.create(hive, key, view);
    ASSERT_TRUE(opened.ok());
    ASSERT_TRUE((*opened)->set(name, value).ok());
  }
  // The libraries of one version in the installation, registered for both
  // views.
  void install(const std::string& version) {
    for (const char* arch : {"x86", "x64"}) {
      const fs::path dll = install_ / ("tsf-" + version) / arch / "kiv_tsf.dll";
      core::testing::write(dll, "library");
      set(Hive::kLocalMachine, std::string("SOFTWARE\\Classes\\CLSID\\") + kClass + "\\InprocServer32", "",
          core::registry_sz(dll.string()), std::string(arch) == "x86" ? RegistryView::k32 : RegistryView::k64);
    }
    // Only the key is created, with no value in it.
    ASSERT_TRUE(registry_.create(Hive::kLocalMachine, std::string("SOFTWARE\\Microsoft\\CTF\\TIP\\") + kClass,
                                 RegistryView::k64)
                    .ok());
  }

  struct Run {
    std::optional<int> status;
    std::string out;
    std::string err;
  };
  // Waits for the child to end, so its files, registry changes and tool calls can be checked as
  // soon as this returns. Input is closed at once, and both outputs are read before the wait so
  // that a child with much to write isn't held up by a full pipe.
  Run run(const char* binary, std::vector<std::string> args) const {
    args.insert(args.begin(), binary);
    ChildProcess child(args, EnvironmentChanges{{"APPDATA", (dir_ / "appdata").string()},
                                                {"XDG_CONFIG_HOME", (dir_ / "config").string()},
                                                {"XDG_RUNTIME_DIR", (dir_ / "run").string()},
                                                {"SystemRoot", windows_.folder().string()},
                                                {"KIV_INSTALL_DIR", install_.string()},
                                                {"USERNAME", "rahim42"},
                                                {"KIV_SITE", "http://127.0.0.1:9"}});
    child.close_input();
    Run result;
    result.out = child.read_rest_of_output();
    result.err = child.read_rest_of_errors();
    result.status = child.wait();
    return result;
  }
  // "(none)" makes a report that was never written show up as a plain mismatch.
  std::string report() const { return core::read_file_bytes(dir_ / "out.txt").value_or("(none)"); }
  // The file-backed registry keeps a value as a file with its name percent-encoded: %3A is a
  // colon, %7B and %7D are braces. The name looked for is thus "0845:" followed by two ids in
  // braces, the first being kClass.
  bool in_keyboard_list() const {
    return fs::exists(dir_ / "config/kiv/registry/HKCU/Control Panel/International/User Profile/bn-BD" /
                      "0845%3A%7B2CF33833-82FA-4121-A523-2CAA8743490D%7D%7BDB2363E2-0896-4AD3-996C-B59085697701%7D.value");
  }

  // The members below are built from this path, so it must stay declared first.
  fs::path dir_ = core::testing::scratch_folder();
  fs::path install_ = dir_ / "Kiv";
  StandInWindows windows_{dir_ / "Windows"};
  // The same folder the child reaches through XDG_CONFIG_HOME in run().
  FileBackedRegistry registry_{RegistryFolders::in(dir_ / "config/kiv/registry")};
};

// install() registers the libraries but puts nothing in the user's keyboard list, hence the one
// [fail] line. A failed check is a finding and not an error of the run, so the status is still 0.
TEST_F(SystemProgramTest, CheckPcWritesTheReportAndKivAppAnswersTheSameLines) {
  install("0.1.9");
  const Run check = run(KIV_BINARY, {"--check-pc", (dir_ / "out.txt").string()});
  EXPECT_EQ(check.status, 0) << check.err;
  const std::string expected =
      "Kiv Keyboard 0.1.9 \u2014 Check my PC\n"
      "[ok] Windows: Windows 10 (build 19045), AMD64.\n"
      "[ok] Kiv's keyboard: Installed and registered with Windows.\n"
      "[fail] Your keyboards: Kiv isn't in your keyboard list, so Win + Space can't reach it.\n"
      "[ok] Text input service: Running.\n";
  EXPECT_EQ(report(), expected);

  const Run call = run(KIV_APP_BINARY, {"call", "pc_report"});
  EXPECT_EQ(call.status, 0) << call.err;
  // `call` answers in JSON, so the expected output is the same report escaped between quotes, with
  // a newline after it.
  std::string quoted = "\"";
  core::json::append_escaped(quoted, expected);
  EXPECT_EQ(call.out, quoted + "\"\n");
  const Run checks = run(KIV_APP_BINARY, {"call", "pc_check"});
  EXPECT_THAT(checks.out, HasSubstr(R"({"detail":"Kiv isn't in your keyboard list, so Win + Space can't reach it.",)"
                                    R"("repairable":true,"status":"fail","title":"Your keyboards"})"));
  // No login name with a capital: no first name.
  EXPECT_THAT(run(KIV_APP_BINARY, {"call", "about"}).out, HasSubstr(R"("firstName":null)"));
}

TEST_F(SystemProgramTest, TheRepairRunsTheRegistrationInASecondCopyAndAddsTheKeyboard) {
  install("0.1.9");
  fs::remove(install_ / "tsf-0.1.9/x64/kiv_tsf.dll");  // Windows points at a file that is gone
  // The status stays 0 though the registration fails, as the outcome is told in the report. The
  // two repairs are independent: the keyboard is still added to the list.
  const Run repaired = run(KIV_BINARY, {"--repair", "--check-pc", (dir_ / "out.txt").string()});
  EXPECT_EQ(repaired.status, 0);
  // The copy's regsvr32 found no x64 library and failed.
  EXPECT_THAT(report(), HasSubstr("[fail] Repair: Kiv couldn't register its keyboard. Restart your PC and try Repair again.\n"));
  EXPECT_THAT(report(), HasSubstr("[ok] Your keyboards:"));
  EXPECT_TRUE(in_keyboard_list());

  core::testing::write(install_ / "tsf-0.1.9/x64/kiv_tsf.dll", "library");
  // Drops the calls of the failed repair, so the list below holds those of the next run alone.
  windows_.clear_calls();
  EXPECT_EQ(run(KIV_BINARY, {"--repair-keyboard"}).status, 0);
  std::vector<std::vector<std::string>> registered;
  // The prefix takes in both "regsvr32" and "regsvr32-wow64", the tool for the 32-bit library.
  for (auto& call : windows_.calls()) {
    if (call[0].starts_with("regsvr32")) registered.push_back(call);
  }
  // ElementsAre also checks the order and the number: x86 first, then x64, once each.
  EXPECT_THAT(registered,
              ElementsAre(ElementsAre("regsvr32-wow64", "/s", (install_ / "tsf-0.1.9/x86/kiv_tsf.dll").string()),
                          ElementsAre("regsvr32", "/s", (install_ / "tsf-0.1.9/x64/kiv_tsf.dll").string())));
  // The tool's own status 3 isn't passed on; the mode ends with 1.
  windows_.answer("regsvr32", 3);
  EXPECT_EQ(run(KIV_BINARY, {"--repair-keyboard"}).status, 1);
}

TEST_F(SystemProgramTest, EnablingTheKeyboardExitsWithItsResult) {
  EXPECT_EQ(run(KIV_BINARY, {"--enable-keyboard"}).status, 0);
  EXPECT_TRUE(in_keyboard_list());
  // The user removes it: an update run leaves it out, a plain run adds it.
  ASSERT_TRUE(registry_.remove_key(Hive::kCurrentUser, kBangla).ok());
  // Status 1 goes with a keyboard that is not in the list afterwards. The plain run that follows
  // shows that this outcome doesn't last.
  EXPECT_EQ(run(KIV_BINARY, {"--update", "--enable-keyboard"}).status, 1);
  EXPECT_FALSE(in_keyboard_list());
  EXPECT_EQ(run(KIV_BINARY, {"--enable-keyboard"}).status, 0);
  EXPECT_TRUE(in_keyboard_list());
}

}  // namespace
}  // namespace kiv::app
