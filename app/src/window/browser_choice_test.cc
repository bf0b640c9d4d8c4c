/*
 * Checks the browser choice on any platform, with maps, sets and a fake registry in place of a
 * real Windows. The first test runs a table of whole searches through choose_windows_browser; the
 * others check the registry order and the text helpers by themselves. The path constants and the
 * environment map have to agree, since the expected programs are what the code joins from those
 * folders.
 */
#include "app/src/window/browser_choice.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "app/src/testing/fake_registry.h"

namespace kiv::app {
namespace {

using Kind = BrowserChoice::Kind;

constexpr std::string_view kAppPath = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\msedge.exe";
const std::string kX86Edge = "C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe";
const std::string kUserEdge = "C:\\Users\\রহিম খান\\AppData\\Local\\Microsoft\\Edge\\Application\\msedge.exe";

// The returned function owns its map, so it may outlive the argument. The transparent std::less<>
// lets find take a string_view without building a string.
core::EnvLookup lookup(std::map<std::string, std::string, std::less<>> values) {
  return [values = std::move(values)](std::string_view name) -> std::optional<std::string> {
    auto found = values.find(name);
    if (found == values.end()) return std::nullopt;
    return found->second;
  };
}

// Joined with Edge's install path, the first value gives kX86Edge and the last kUserEdge.
const std::map<std::string, std::string, std::less<>> kWindowsEnv = {
    {"ProgramFiles(x86)", "C:\\Program Files (x86)"},
    {"ProgramFiles", "C:\\Program Files"},
    {"LOCALAPPDATA", "C:\\Users\\রহিম খান\\AppData\\Local"},
};

TEST(BrowserChoiceTest, NamedThenEdgeThenTheDefaultBrowser) {
  struct Case {
    std::string what;
    // A row that writes {} here gets an empty environment, not this default, so "nothing at all"
    // has no install folders to try either.
    std::map<std::string, std::string, std::less<>> env = kWindowsEnv;
    std::vector<std::string> app_paths;
    std::set<std::string> files;
    std::optional<std::string> default_browser;
    BrowserChoice chosen;
  };
  // Each row differs in what stops the search. With the entry in D:\Gone missing from the files,
  // the ProgramFiles(x86) path is the next candidate and matches; with only kUserEdge present and
  // no entry, both Program Files paths miss before LOCALAPPDATA matches.
  const Case cases[] = {
      {"KIV_BROWSER wins over an installed Edge",
       [] {
         // The copy keeps the install folders, so Edge could be found and only the order of the
         // rules decides. The named program is not among the row's files, which shows that it is
         // not checked.
         auto env = kWindowsEnv;
         env["KIV_BROWSER"] = "C:\\Tests\\stand-in.exe";
         return env;
       }(),
       {kX86Edge}, {kX86Edge}, std::nullopt, {Kind::kNamed, "C:\\Tests\\stand-in.exe", true}},
      {"the App Paths entry, quoted, with spaces and Bangla letters",
       kWindowsEnv, {"\"" + kUserEdge + "\""}, {kUserEdge}, std::nullopt, {Kind::kEdge, kUserEdge, true}},
      {"the App Paths entry naming a variable",
       kWindowsEnv, {"%LOCALAPPDATA%\\Microsoft\\Edge\\Application\\msedge.exe"}, {kUserEdge}, std::nullopt,
       {Kind::kEdge, kUserEdge, true}},
      {"an App Paths entry whose file has gone: the install folders",
       kWindowsEnv, {"D:\\Gone\\msedge.exe"}, {kX86Edge}, std::nullopt, {Kind::kEdge, kX86Edge, true}},
      {"no App Paths entry, Edge in the user's own folder",
       kWindowsEnv, {}, {kUserEdge}, std::nullopt, {Kind::kEdge, kUserEdge, true}},
      {"no Edge: a Chromium-family default browser in app mode",
       kWindowsEnv, {}, {}, "C:\\Program Files\\Google\\Chrome\\Application\\CHROME.EXE",
       {Kind::kDefault, "C:\\Program Files\\Google\\Chrome\\Application\\CHROME.EXE", true}},
      {"no Edge: another default browser gets the address alone",
       kWindowsEnv, {}, {}, "C:\\Program Files\\Mozilla Firefox\\firefox.exe",
       {Kind::kDefault, "C:\\Program Files\\Mozilla Firefox\\firefox.exe", false}},
      {"nothing at all", {}, {}, {}, std::nullopt, {}},
      {"an empty KIV_BROWSER is no name", {{"KIV_BROWSER", ""}}, {}, {}, std::nullopt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BrowserSearch search;
    search.env = lookup(c.env);
    search.app_paths = c.app_paths;
    // Holding the row by reference is enough, as the search ends with this turn of the loop.
    search.is_file = [&c](const std::string& path) { return c.files.contains(path); };
    search.default_browser = c.default_browser;
    EXPECT_EQ(choose_windows_browser(search), c.chosen);
  }
}

// The App Paths entry is the user's first, then the machine's, in both of
// its views; a machine without one has none.
TEST(BrowserChoiceTest, AppPathsOfTheUserAndTheMachine) {
  testing::FakeRegistry registry;
  EXPECT_TRUE(edge_app_paths(registry).empty());
  // With only the 32-bit view filled, the two empty places must be skipped rather than leave blank
  // entries.
  registry.put_text(Hive::kLocalMachine, std::string(kAppPath), "", kX86Edge, RegistryView::k32);
  EXPECT_EQ(edge_app_paths(registry), std::vector<std::string>{kX86Edge});
  registry.put_text(Hive::kCurrentUser, std::string(kAppPath), "", kUserEdge);
  registry.put_text(Hive::kLocalMachine, std::string(kAppPath), "", "C:\\Edge64\\msedge.exe", RegistryView::k64);
  // The values were put in as 32-bit, user, 64-bit, so this order can come only from the reader.
  EXPECT_EQ(edge_app_paths(registry), (std::vector<std::string>{kUserEdge, "C:\\Edge64\\msedge.exe", kX86Edge}));
}

TEST(BrowserChoiceTest, VariablesAndFamilies) {
  const core::EnvLookup env = lookup({{"A", "x"}, {"ProgramFiles(x86)", "C:\\P"}});
  EXPECT_EQ(expand_variables("%A%\\%ProgramFiles(x86)%\\e", env), "x\\C:\\P\\e");
  // The first pair encloses just a space, which is no known name, so one "%" is kept and the scan
  // restarts right after it. The same happens at both signs around B, which leaves the last pair
  // intact to give x.
  EXPECT_EQ(expand_variables("100% %B% %A%", env), "100% %B% x");
  // The empty name between the first two signs keeps one "%"; the second then opens %A%.
  EXPECT_EQ(expand_variables("%%A%", env), "%x");
  EXPECT_EQ(expand_variables("%A", env), "%A");
  EXPECT_TRUE(chromium_family("msedge.exe"));
  EXPECT_TRUE(chromium_family("C:\\B\\Brave.exe"));
  EXPECT_TRUE(chromium_family("/opt/x/vivaldi.exe"));
  EXPECT_FALSE(chromium_family("C:\\F\\firefox.exe"));
  // Only the last path component counts, so a folder named like a browser does not.
  EXPECT_FALSE(chromium_family("C:\\msedge.exe\\other.exe"));
}

}  // namespace
}  // namespace kiv::app
