/*
 * Checks the choice of a role from a command line, the choice between browser window and line
 * shell, and the exit status of a finished role. The role cases form one table: RoleCases puts a
 * program path in front of a case's arguments, calls choose_role and compares the whole Role, so a
 * flag or value set by mistake fails as surely as a wrong kind. Small helpers build the expected
 * Role from the defaults plus the fields that one role uses. The remaining tests call their
 * functions directly.
 */
#include "app/src/startup/roles.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace kiv::app {
namespace {

struct Case {
  std::vector<std::string> args;  // after the program path
  Role role;
};

// Test names show the arguments.
void PrintTo(const Case& c, std::ostream* os) {
  // gtest finds this overload by argument-dependent lookup, so it has to stay in the namespace of
  // Case. The case without arguments prints nothing.
  for (const std::string& a : c.args) *os << a << ' ';
}

// The fields left at their defaults are part of the expectation too, because Role's == compares
// them.
Role kind(RoleKind k) {
  Role r;
  r.kind = k;
  return r;
}
Role check_pc(std::string path, bool repair) {
  Role r = kind(RoleKind::kCheckPc);
  r.report_path = std::move(path);
  r.repair = repair;
  return r;
}
Role enable(bool update) {
  Role r = kind(RoleKind::kEnableKeyboard);
  r.update = update;
  return r;
}
// nullopt means that no folder was given, which compares unequal to an empty folder name.
Role install(std::optional<std::string> from) {
  Role r = kind(RoleKind::kInstallUpdate);
  r.updates_folder = std::move(from);
  return r;
}
Role updater(bool after) {
  Role r = kind(RoleKind::kUpdater);
  r.after_update = after;
  return r;
}

class RoleCases : public ::testing::TestWithParam<Case> {};

TEST_P(RoleCases, ChooseRole) {
  std::vector<std::string> args = {"C:\\Program Files\\Kiv Keyboard\\kiv.exe"};
  args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
  EXPECT_EQ(choose_role(args), GetParam().role);
}

// Several rows pin the order of the tests. "--enable-keyboard --check-pc" gives the enabling role:
// the PC check is tried earlier but has no value after it, so it does not match and the search
// goes on. "--from --updater --install-update" gives the install role with the folder "--updater":
// the install test comes before the updater's, and the value is taken although it is itself a
// switch. With "--from" last there is no next argument, and the folder stays nullopt.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoleCases,
    ::testing::Values(
        Case{{}, kind(RoleKind::kWindow)},
        Case{{"--page", "fonts"}, kind(RoleKind::kWindow)},
        Case{{"--report"}, kind(RoleKind::kReport)},
        // "--report" wins wherever it stands.
        Case{{"--check-pc", "out.txt", "--report"}, kind(RoleKind::kReport)},
        Case{{"--updater", "--repair-keyboard", "--report"}, kind(RoleKind::kReport)},
        Case{{"--check-pc", "out.txt"}, check_pc("out.txt", false)},
        Case{{"--repair", "--check-pc", "out.txt"}, check_pc("out.txt", true)},
        // The value after "--check-pc" is taken whatever it is; "--repair"
        // there is both the file and the repair.
        Case{{"--check-pc", "--repair"}, check_pc("--repair", true)},
        Case{{"--check-pc", "a", "--check-pc", "b"}, check_pc("a", false)},
        Case{{"--check-pc"}, kind(RoleKind::kWindow)},
        Case{{"--enable-keyboard", "--check-pc"}, enable(false)},
        Case{{"--repair-keyboard"}, kind(RoleKind::kRepairKeyboard)},
        Case{{"--enable-keyboard", "--repair-keyboard"}, kind(RoleKind::kRepairKeyboard)},
        Case{{"--enable-keyboard"}, enable(false)},
        Case{{"--enable-keyboard", "--update"}, enable(true)},
        Case{{"--update", "--enable-keyboard"}, enable(true)},
        Case{{"--install-update", "--from", "D:\\Updates"}, install("D:\\Updates")},
        Case{{"--from", "--updater", "--install-update"}, install("--updater")},
        Case{{"--install-update", "--from"}, install(std::nullopt)},
        Case{{"--install-update", "--updater"}, install(std::nullopt)},
        Case{{"--updater"}, updater(false)},
        Case{{"--after-update", "--updater"}, updater(true)},
        // Switches on their own, other spellings and values: the window.
        Case{{"--repair"}, kind(RoleKind::kWindow)},
        Case{{"--update"}, kind(RoleKind::kWindow)},
        Case{{"--after-update"}, kind(RoleKind::kWindow)},
        Case{{"--from", "x"}, kind(RoleKind::kWindow)},
        Case{{"--REPORT", "--Updater", "--report=1", "--check-pc=x", "-report"}, kind(RoleKind::kWindow)},
        Case{{"kiv://signed-in?code=1&state=2"}, kind(RoleKind::kWindow)}));

// An empty command line has no program path to read, so choose_role must cope with zero arguments.
// In the other call "--report" stands in the program path's place and still selects the report.
TEST(ChooseRole, TheProgramPathTakesPartAndAnEmptyLineIsTheWindow) {
  EXPECT_EQ(choose_role(std::vector<std::string>{"--report"}).kind, RoleKind::kReport);
  EXPECT_EQ(choose_role(std::vector<std::string>{}).kind, RoleKind::kWindow);
}

// The starts that open the window on Windows (the tray's "Open Kiv" and the
// reopen after an update start the program bare, the text service with
// "--page dictation") all reach the window role, and there the browser.
TEST(WindowInBrowser, EveryWindowStartOnWindowsOpensTheBrowser) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"C:\\Kiv\\kiv.exe"},
                                                std::vector<std::string>{"C:\\Kiv\\kiv.exe", "--page", "dictation"}}) {
    EXPECT_EQ(choose_role(args).kind, RoleKind::kWindow);
  }
  using Env = std::map<std::string, std::string, std::less<>>;
  struct Start {
    Env env;
    bool windows, browser;
  };
  // A row holds the environment, whether the system is Windows, and the expected answer. A DISPLAY
  // that is set but empty counts as no display, and KIV_SHELL=lines wins both on Windows and over
  // a display.
  const Start cases[] = {
      {{}, true, true},
      {{{"KIV_SHELL", "lines"}}, true, false},
      {{}, false, false},
      {{{"DISPLAY", ":1"}}, false, true},
      {{{"WAYLAND_DISPLAY", "wayland-0"}}, false, true},
      {{{"DISPLAY", ":1"}, {"KIV_SHELL", "lines"}}, false, false},
      {{{"DISPLAY", ""}}, false, false},
  };
  for (const Start& c : cases) {
    const core::EnvLookup env = [&c](std::string_view name) -> std::optional<std::string> {
      // The std::less<> in Env lets find take the string_view without building a string first.
      auto found = c.env.find(name);
      if (found == c.env.end()) return std::nullopt;
      return found->second;
    };
    EXPECT_EQ(window_in_browser(env, c.windows), c.browser) << c.windows << " " << c.env.size();
  }
}

TEST(RoleExitStatus, OnlyTheKeyboardModesReportFailure) {
  // For these roles the success flag has no influence: false and true both give 0.
  for (RoleKind k : {RoleKind::kReport, RoleKind::kCheckPc, RoleKind::kInstallUpdate, RoleKind::kUpdater}) {
    EXPECT_EQ(role_exit_status(k, false), 0);
    EXPECT_EQ(role_exit_status(k, true), 0);
  }
  for (RoleKind k : {RoleKind::kRepairKeyboard, RoleKind::kEnableKeyboard}) {
    EXPECT_EQ(role_exit_status(k, true), 0);
    EXPECT_EQ(role_exit_status(k, false), 1);
  }
}

}  // namespace
}  // namespace kiv::app
