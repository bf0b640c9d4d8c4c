/*
 * Checks the wording, status and repairability of the report lines, and the course a repair takes,
 * on a faked PC. Most tests start from `healthy_machine()`, spoil one thing in the fake registry,
 * the service or a tool's answer, and compare the resulting line. Repairs go through the fake
 * administrator `admin_`, which records what it was asked to start and can be given a function
 * that plays the elevated copy. Because those fakes are shared, what that function changes is seen
 * by the check after the repair.
 */
#include "app/src/system/pc_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/src/system/keyboard_setup.h"
#include "app/src/testing/system_test.h"

namespace kiv::app {
namespace {

using testing::FakeRegistry;
using testing::SystemTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class PcCheckTest : public SystemTest {
 protected:
  std::vector<std::string> titles(const std::vector<Check>& checks) {
    std::vector<std::string> out;
    for (const Check& c : checks) out.push_back(c.title);
    return out;
  }
  static Check find(const std::vector<Check>& checks, const std::string& title) {
    for (const Check& c : checks) {
      if (c.title == title) return c;
    }
    return Check{"none", title, "", false};
  }
  // Runs the whole check again on every call, so changes made to the fakes in between are seen.
  Check line_of(const std::string& title) { return find(check_pc(system_), title); }
};

// A good PC shows just the four fixed lines; the optional ones appear when they have something to
// report.
TEST_F(PcCheckTest, AHealthyMachineReportsFourGoodLines) {
  healthy_machine();
  const std::vector<Check> checks = check_pc(system_);
  EXPECT_EQ(checks, (std::vector<Check>{
                        {"ok", "Windows", "Windows 11 23H2 (build 22631), AMD64.", false},
                        {"ok", "Kiv's keyboard", "Installed and registered with Windows.", false},
                        {"ok", "Your keyboards", "Kiv is in your keyboard list, under Bangla (Bangladesh).", false},
                        {"ok", "Text input service", "Running.", false},
                    }));
  EXPECT_EQ(pc_report_text(system_, checks),
            "Kiv Keyboard 0.1.9 \u2014 Check my PC\n"
            "[ok] Windows: Windows 11 23H2 (build 22631), AMD64.\n"
            "[ok] Kiv's keyboard: Installed and registered with Windows.\n"
            "[ok] Your keyboards: Kiv is in your keyboard list, under Bangla (Bangladesh).\n"
            "[ok] Text input service: Running.\n");
  // The JSON keys follow the field table's byte order, not the order of the struct's members,
  // which begins with `status`.
  EXPECT_EQ(core::json::write_text(checks[0]),
            R"({"detail":"Windows 11 23H2 (build 22631), AMD64.","repairable":false,"status":"ok","title":"Windows"})");
}

TEST_F(PcCheckTest, TheWindowsLine) {
  // An unreadable Windows key.
  EXPECT_EQ(line_of("Windows").detail, "(build 0). Kiv needs Windows 10 or 11.");
  // Build 0 lies below the first Windows 10 build, so a key that cannot be read counts as an
  // unsupported Windows.
  EXPECT_EQ(line_of("Windows").status, "fail");
  uint32_t build = 0;
  // The rows cover both ways to a name: from major version 10 on it comes from the build,
  // otherwise from the product. Build 22000 is the first called Windows 11, even though the
  // product says "Windows 10 Pro". Text with a trailing letter or too large for 32 bits becomes
  // build 0, and an empty display or product leaves no stray space.
  const struct {
    std::optional<uint32_t> major;
    std::optional<std::string> build, product, display;
    const char* text;
  } cases[] = {
      {10, "19045", "Windows 10 Home", "22H2", "Windows 10 22H2 (build 19045)"},
      {10, "22000", "Windows 10 Pro", "", "Windows 11 (build 22000)"},
      {std::nullopt, "9600", "Windows 8.1", std::nullopt, "Windows 8.1 (build 9600)"},
      {6, "+7601", "Windows 7", std::nullopt, "Windows 7 (build 7601)"},
      {10, "22631x", std::nullopt, std::nullopt, "Windows 10 (build 0)"},
      {10, "99999999999", std::nullopt, std::nullopt, "Windows 10 (build 0)"},
      {std::nullopt, "19041", std::nullopt, std::nullopt, "(build 19041)"},
      {std::nullopt, "19041", "", "2004", "2004 (build 19041)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(windows_version_text(c.major, c.build, c.product, c.display, &build), c.text);
  }
  // The architecture ends the good line, so a change of it alone must show up in the text.
  healthy_machine("x86");
  EXPECT_EQ(line_of("Windows").detail, "Windows 11 23H2 (build 22631), x86.");
  set_architecture("ARM64");
  EXPECT_EQ(line_of("Windows").detail, "Windows 11 23H2 (build 22631), ARM64.");
}

// On 32-bit Windows the registry has no separate views, so the checks must ask for none.
TEST_F(PcCheckTest, ThirtyTwoBitWindowsHasNo32BitLineAndReadsWithoutAView) {
  healthy_machine("x86");
  const std::vector<Check> checks = check_pc(system_);
  EXPECT_THAT(titles(checks), ElementsAre("Windows", "Kiv's keyboard", "Your keyboards", "Text input service"));
  EXPECT_EQ(checks[1].status, "ok");
  for (const FakeRegistry::Access& access : registry_.accesses()) {
    // The Windows key is opened with the 64-bit view whatever the architecture, so it is left out
    // here, as is the environment key. A 32-bit read of the server key is accepted too; other
    // reads must carry no view.
    if (access.path != kEnvironment && access.path != kWindowsKey) {
      EXPECT_EQ(access.view, access.path == kInproc && access.view == RegistryView::k32 ? RegistryView::k32
                                                                                         : RegistryView::kNone)
          << access.path;
    }
  }
}

TEST_F(PcCheckTest, TheKeyboardLineComparesTheLibrarysVersion) {
  healthy_machine();
  // The library still lies in tsf-0.1.9 while the recorded version moves on, as after an update
  // whose registration did not follow.
  set_installed("0.2.0");
  EXPECT_EQ(line_of("Kiv's keyboard"),
            (Check{"warn", "Kiv's keyboard", "Windows loads the keyboard of Kiv 0.1.9, but Kiv 0.2.0 is installed.", true}));
  // With no installed version on record there is nothing to compare the library with, and the line
  // stays good.
  registry_.remove_key(Hive::kLocalMachine, kUninstall, RegistryView::k64).ok();
  EXPECT_EQ(line_of("Kiv's keyboard").status, "ok");
  // No "tsf-" folder on the path.
  set_installed("0.2.0");
  // The path now holds no version, so the recorded 0.2.0 has no counterpart and no mismatch is
  // claimed.
  registry_.put_text(Hive::kLocalMachine, kInproc, "", library("lib/kiv_tsf.dll"), RegistryView::k64);
  EXPECT_EQ(line_of("Kiv's keyboard").status, "ok");
  EXPECT_EQ(library_version("C:\\Kiv\\tsf-0.1.9\\x64\\kiv_tsf.dll"), "0.1.9");
  // The search goes from the file towards the root, so "tsf-b" is met before "tsf-a".
  EXPECT_EQ(library_version("/opt/tsf-a/tsf-b/x"), "b");
  // A bare "tsf-" counts as a version folder with an empty version, unlike a path with no such
  // folder at all.
  EXPECT_EQ(library_version("C:\\tsf-\\x.dll"), "");
  EXPECT_EQ(library_version("C:\\Kiv\\x.dll"), std::nullopt);
}

TEST_F(PcCheckTest, AMissingLibraryOrRegistration) {
  healthy_machine();
  // The registration is intact but names a file that was never created, which must read
  // differently from not being registered.
  registry_.put_text(Hive::kLocalMachine, kInproc, "", (dir_ / "gone.dll").string(), RegistryView::k64);
  EXPECT_EQ(line_of("Kiv's keyboard"),
            (Check{"fail", "Kiv's keyboard", "Windows points at a keyboard file that isn't there any more.", true}));
  // Something exists at this path, yet a folder cannot be loaded as a library, so it counts as
  // missing.
  registry_.put_text(Hive::kLocalMachine, kInproc, "", install_.string(), RegistryView::k64);  // a folder
  EXPECT_EQ(line_of("Kiv's keyboard").detail, "Windows points at a keyboard file that isn't there any more.");
  // With a real library back in place, the missing text service key is the one fault left.
  registry_.put_text(Hive::kLocalMachine, kInproc, "", library("tsf-0.1.9/x64/kiv_tsf.dll"), RegistryView::k64);
  registry_.remove_key(Hive::kLocalMachine, kTip, RegistryView::k64).ok();
  EXPECT_EQ(line_of("Kiv's keyboard"),
            (Check{"fail", "Kiv's keyboard", "Not registered with Windows, so no app can use it.", true}));
  // Now the server path is gone too, which is found by an earlier test in the code but gives the
  // same sentence.
  registry_.remove_key(Hive::kLocalMachine, kInproc, RegistryView::k64).ok();
  EXPECT_EQ(line_of("Kiv's keyboard").detail, "Not registered with Windows, so no app can use it.");

  // The 32-bit view is judged by itself: its fault gives an extra line and leaves the 64-bit
  // result alone.
  registry_.put_text(Hive::kLocalMachine, kInproc, "", (dir_ / "gone.dll").string(), RegistryView::k32);
  EXPECT_EQ(line_of("32-bit apps"),
            (Check{"warn", "32-bit apps", "Kiv isn't registered for 32-bit apps (some older programs).", true}));
}

TEST_F(PcCheckTest, TheKeyboardListAndTheService) {
  healthy_machine();
  // The keyboard is listed under Bangla (Bangladesh), so removing that language takes the keyboard
  // with it.
  registry_.remove_key(Hive::kCurrentUser, std::string(kUserProfileKey) + "\\bn-BD").ok();
  EXPECT_EQ(line_of("Your keyboards"),
            (Check{"fail", "Your keyboards", "Kiv isn't in your keyboard list, so Win + Space can't reach it.", true}));
  // The first row is disabled (4) but still running (4), and being disabled must win. The second
  // may be started on demand (3) but is stopped (1), which is a mere warning because typing
  // usually starts it.
  const struct {
    int start_type, state;
    Check line;
  } cases[] = {
      {4, 4,
       {"fail", "Text input service",
        "Windows' text input service is turned off, so Win + Space and Kiv can't work.", true}},
      {3, 1,
       {"warn", "Text input service",
        "Windows' text input service isn't running right now. It usually starts on its own when you type.", true}},
  };
  for (const auto& c : cases) {
    windows_.service("TextInputManagementService", c.start_type, c.state);
    EXPECT_EQ(line_of("Text input service"), c.line);
  }
  // Windows ends `sc` with 1060 when a service does not exist. That is reported as good, since
  // there is nothing a repair could act on.
  windows_.answer("sc qc TextInputManagementService", 1060);
  EXPECT_EQ(line_of("Text input service"),
            (Check{"ok", "Text input service", "Not found on this Windows; nothing to check.", false}));
}

TEST_F(PcCheckTest, CodeIntegrityAndEset) {
  healthy_machine();
  // The file name is in capitals here, so the line appears only if the search ignores case.
  windows_.answer("wevtutil", 0, "Event[0]:\r\n  Description: C:\\Program Files\\Kiv\\tsf-0.1.9\\x64\\KIV_TSF.dll\r\n");
  registry_.add_key(Hive::kLocalMachine, "SYSTEM\\CurrentControlSet\\Services\\ekrn", RegistryView::k64);
  const std::vector<Check> checks = check_pc(system_);
  // Stops the test here on a wrong count, because the next lines index the list directly.
  ASSERT_EQ(checks.size(), 6u);
  EXPECT_EQ(checks[4], (Check{"fail", "Windows security",
                              "Windows blocked Kiv's keyboard from loading (Smart App Control or a company policy). "
                              "Turn Smart App Control off in Windows Security \u2192 App & browser control, or ask "
                              "your IT team to allow Kiv.",
                              false}));
  EXPECT_EQ(checks[5], (Check{"warn", "ESET antivirus",
                              "ESET's Keyboard protection stops Bangla keyboards in Chrome and Edge. If Kiv types "
                              "nothing in your browser, turn off ESET \u2192 Setup \u2192 Security tools \u2192 "
                              "Banking & Payment protection \u2192 Keyboard protection.",
                              false}));
  EXPECT_THAT(calls_of("wevtutil"),
              ElementsAre(ElementsAre("wevtutil", "qe", "Microsoft-Windows-CodeIntegrity/Operational",
                                      "/q:*[System[(EventID=3033 or EventID=3077)]]", "/c:200", "/rd:true",
                                      "/f:text")));
  // A failed query gives no line.
  windows_.answer("wevtutil", 15007, "kiv_tsf");
  EXPECT_EQ(check_pc(system_).size(), 5u);
}

// The fake administrator declines unless a test gives it an elevated copy to run.
TEST_F(PcCheckTest, ADeclinedElevationHeadsTheAnswerAndTheKeyboardIsStillAdded) {
  healthy_machine();
  registry_.remove_key(Hive::kCurrentUser, std::string(kUserProfileKey) + "\\bn-BD").ok();
  // This machine-wide fault is what calls for elevation; the missing keyboard list entry alone
  // would not.
  registry_.remove_key(Hive::kLocalMachine, kTip, RegistryView::k64).ok();
  const std::vector<Check> checks = repair_pc(system_);
  ASSERT_GE(checks.size(), 1u);
  EXPECT_EQ(checks[0], (Check{"fail", "Repair",
                              "Repair needs an administrator, and Windows didn't allow it. Nothing was changed.",
                              false}));
  EXPECT_THAT(admin_.calls(), ElementsAre("/opt/kiv/kiv --repair-keyboard"));
  // The two faults part ways: the user's list was repaired without an administrator, while the
  // machine's registration is still broken.
  EXPECT_EQ(find(checks, "Your keyboards").status, "ok");
  EXPECT_EQ(find(checks, "Kiv's keyboard").status, "fail");
}

// The list is the one repairable line here, so no elevation prompt may appear.
TEST_F(PcCheckTest, OnlyTheKeyboardListStartsNoElevation) {
  healthy_machine();
  registry_.remove_key(Hive::kCurrentUser, std::string(kUserProfileKey) + "\\bn-BD").ok();
  const std::vector<Check> checks = repair_pc(system_);
  EXPECT_THAT(admin_.calls(), IsEmpty());
  // The absence of a "Repair" line shows that not needing elevation is not reported as a failure.
  EXPECT_THAT(titles(checks), ElementsAre("Windows", "Kiv's keyboard", "Your keyboards", "Text input service"));
  EXPECT_EQ(checks[2].status, "ok");
}

TEST_F(PcCheckTest, TheElevatedCopysOutcome) {
  healthy_machine();
  // A stopped service is a repairable warning, and that is enough to ask for elevation.
  windows_.service("TextInputManagementService", 3, 1);
  // The copy starts but ends with 1, which has to read differently from a prompt that was
  // declined.
  admin_.set_elevated([] { return 1; });
  EXPECT_EQ(repair_pc(system_)[0].detail, "Kiv couldn't register its keyboard. Restart your PC and try Repair again.");
  // The elevated copy registers and starts the service.
  admin_.set_elevated([this] {
    windows_.service("TextInputManagementService", 3, 4);
    return repair_keyboard_registration(system_) ? 0 : 1;
  });
  const std::vector<Check> checks = repair_pc(system_);
  // The list starts with its normal first line, so a successful repair adds no heading of its own.
  EXPECT_EQ(checks[0].title, "Windows");
  EXPECT_EQ(find(checks, "Text input service").detail, "Running.");

  // The service is stopped again, since otherwise nothing would need an administrator and the
  // program's path would not be asked for.
  windows_.service("TextInputManagementService", 3, 1);
  // A copy, so that replacing `program` leaves the fixture's own access unchanged.
  SystemAccess lost = system_;
  lost.program = [] { return core::Result<std::filesystem::path>(core::Error::io("Couldn't find the running program")); };
  // The error's detail becomes the message as it stands, and no elevation can be tried without a
  // path.
  EXPECT_EQ(repair_pc(lost)[0], (Check{"fail", "Repair", "Couldn't find the running program", false}));
}

TEST_F(PcCheckTest, TheReportOfNothingIsItsHeader) {
  EXPECT_EQ(pc_report_text(system_, {}), "Kiv Keyboard 0.1.9 \u2014 Check my PC\n");
  // The header follows the recorded installation, so it changes with it even when there are no
  // checks to list.
  set_installed("0.2.0");
  EXPECT_EQ(pc_report_text(system_, {}), "Kiv Keyboard 0.2.0 \u2014 Check my PC\n");
}

}  // namespace
}  // namespace kiv::app
