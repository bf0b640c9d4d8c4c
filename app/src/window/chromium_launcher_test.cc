/*
 * Checks how the browser's command line is put together, from plain values and without starting a
 * browser. The Edge test follows the longest path: file_address and centred_window fill in a
 * BrowserLaunch, browser_args turns it into a list, and windows_command_line joins that list into
 * one string. The other tests take these steps singly, along with the forwarding page's colours
 * and the choice of program.
 */
#include "app/src/window/chromium_launcher.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/src/window/browser_platform.h"
#include "core/src/platform/command_line.h"

namespace kiv::app {
namespace {

// Compares whole arguments, value included: "--window-size" alone would not match
// "--window-size=1080,720".
bool has(const std::vector<std::string>& args, const std::string& arg) {
  return std::find(args.begin(), args.end(), arg) != args.end();
}

TEST(ChromiumLauncherTest, AnAppWindowOnKivsOwnProfile) {
  BrowserLaunch launch;
  launch.profile = browser_profile("/home/u/.config/Kiv");
  launch.address = "file:///run/user/1000/kiv-window-7.html";
  launch.window_class = "kiv";
  const std::vector<std::string> args = browser_args(launch);
  EXPECT_EQ(args.front(), "chromium");
  EXPECT_TRUE(has(args, "--app=file:///run/user/1000/kiv-window-7.html"));
  // No bounds are set, so the size comes from the default window settings, rounded to whole
  // numbers.
  EXPECT_TRUE(has(args, "--window-size=1080,720"));
  // Counts by prefix because has() needs the full value, and here no position at all may appear,
  // whatever its value.
  EXPECT_EQ(std::count_if(args.begin(), args.end(), [](const std::string& a) { return a.starts_with("--window-position"); }),
            0) << "no place without a work area";
  EXPECT_TRUE(has(args, "--user-data-dir=/home/u/.config/Kiv/browser-profile"));
  EXPECT_TRUE(has(args, "--no-first-run"));
  EXPECT_TRUE(has(args, "--class=kiv"));
  EXPECT_FALSE(has(args, "--no-sandbox"));
  // The same launch again with only this flag changed, so the extra argument can come from nothing
  // else.
  launch.as_root = true;
  EXPECT_TRUE(has(browser_args(launch), "--no-sandbox"));
}

// Edge's whole command line as the process runner hands it to Windows:
// each argument quoted once, the Bangla letters and spaces of the user's
// folders intact, the key nowhere on it.
TEST(ChromiumLauncherTest, EdgesCommandLineOnWindows) {
  BrowserLaunch launch;
  launch.program = "C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe";
  launch.profile = "C:\\Users\\রহিম খান\\AppData\\Roaming\\Kiv\\browser-profile";
  launch.address = file_address("C:\\Users\\রহিম খান\\AppData\\Local\\Temp\\Kiv\\kiv-window-12.html");
  // At scale 1.5 the 2880x1680 work area is 1920x1120 in the window's units, which leaves (1920 -
  // 1080) / 2 = 420 on the left and (1120 - 720) / 2 = 200 above.
  launch.bounds = centred_window(WorkArea{0, 0, 2880, 1680, 1.5}, 1080, 720);
  const std::vector<std::string> args = browser_args(launch);
  // The program is passed apart from its arguments, hence the split at begin() + 1. In the result
  // only the program and the profile argument are quoted, as they hold spaces; the address has its
  // spaces as %20 and needs no quotes.
  EXPECT_EQ(core::windows_command_line(args.front(), std::vector<std::string>(args.begin() + 1, args.end())),
            "\"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe\" "
            "--app=file:///C:/Users/%E0%A6%B0%E0%A6%B9%E0%A6%BF%E0%A6%AE%20%E0%A6%96%E0%A6%BE%E0%A6%A8"
            "/AppData/Local/Temp/Kiv/kiv-window-12.html "
            "--window-size=1080,720 --window-position=420,200 "
            "\"--user-data-dir=C:\\Users\\রহিম খান\\AppData\\Roaming\\Kiv\\browser-profile\" "
            "--no-first-run --no-default-browser-check --disable-background-networking --disable-component-update "
            "--disable-sync --disable-features=Translate");
}

// A default browser of another family gets the address alone.
TEST(ChromiumLauncherTest, ABrowserOfAnotherFamilyGetsTheAddressAlone) {
  BrowserLaunch launch;
  launch.program = "C:\\Program Files\\Firefox\\firefox.exe";
  launch.app_mode = false;
  launch.address = "file:///C:/Temp/Kiv/kiv-window-3.html";
  // Bounds are set on purpose: outside app mode they must leave no trace in the arguments.
  launch.bounds = WindowBounds{1, 2, 3, 4};
  EXPECT_EQ(browser_args(launch), (std::vector<std::string>{launch.program, launch.address}));
}

TEST(ChromiumLauncherTest, TheWindowIsCentredOnItsWorkAreaAndFitsIt) {
  struct Case {
    WorkArea work;
    std::optional<WindowBounds> bounds;
  };
  // The area is divided by its scale first and the window centred in the result. For the second
  // monitor x starts at -2560 / 1.25 = -2048 and the width is 2048, so x = -2048 + (2048 - 1080) /
  // 2 = -1564. In the third case the width is cut to 1024 and y = 40 + (728 - 720) / 2 = 44. A
  // zero width or a zero scale gives no bounds.
  const Case cases[] = {
      {{0, 0, 1920, 1040, 1}, WindowBounds{420, 160, 1080, 720}},
      // A second monitor to the left, at 125 %: its own pixels scaled.
      {{-2560, 0, 2560, 1400, 1.25}, WindowBounds{-1564, 200, 1080, 720}},
      // Smaller than the window: the window fills it.
      {{0, 40, 1024, 728, 1}, WindowBounds{0, 44, 1024, 720}},
      {{0, 0, 1280, 680, 2}, WindowBounds{0, 0, 640, 340}},
      {{0, 0, 0, 900, 1}, std::nullopt},
      {{0, 0, 1920, 1080, 0}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.work.x << " " << c.work.width << "x" << c.work.height << " @" << c.work.scale);
    EXPECT_EQ(centred_window(c.work, 1080, 720), c.bounds);
  }
}

TEST(ChromiumLauncherTest, FileAddressesOfBothPlatforms) {
  EXPECT_EQ(file_address("/run/user/1000/kiv-window-7.html"), "file:///run/user/1000/kiv-window-7.html");
  // Left as they are, "#" would start a fragment and "?" a query, and the path would end early;
  // "/" stays, as it separates the folders.
  EXPECT_EQ(file_address("/tmp/a b/#x?.html"), "file:///tmp/a%20b/%23x%3F.html");
  EXPECT_EQ(file_address("C:\\Users\\a b\\x.html"), "file:///C:/Users/a%20b/x.html");
  // Each of these Bangla characters is three bytes in UTF-8, so each becomes three escapes.
  EXPECT_EQ(file_address("C:\\Users\\রহিম\\x.html"),
            "file:///C:/Users/%E0%A6%B0%E0%A6%B9%E0%A6%BF%E0%A6%AE/x.html");
}

// The forwarding page paints the colour the page will: the light window
// colour, or in the dark theme (asked for, or the system's when the window
// follows it) the dark one with the browser's dark scheme.
TEST(ChromiumLauncherTest, TheForwardingPageIsInTheWindowsColour) {
  const std::string address = "http://127.0.0.1:5/__launch?key=K";
  WindowSettings window;
  // The closing quote straight after the colour shows that the light page names no colour scheme.
  EXPECT_NE(forwarding_page(address, window).find("<html style=\"background:#F5F4F0\">"), std::string::npos);
  window.system_dark = true;
  EXPECT_NE(forwarding_page(address, window).find("<html style=\"background:#202020;color-scheme:dark\">"),
            std::string::npos);
  // The system is still dark here, so this shows that a theme asked for wins over the system's.
  window.theme = "light";
  EXPECT_NE(forwarding_page(address, window).find("background:#F5F4F0\""), std::string::npos);
  // Starts again from the defaults, so that dark now comes from the theme alone and not from
  // system_dark.
  window = WindowSettings{};
  window.theme = "dark";
  EXPECT_NE(forwarding_page(address, window).find("background:#202020;"), std::string::npos);
  EXPECT_NE(forwarding_page(address).find("content=\"0;url=http://127.0.0.1:5/__launch?key=K\""), std::string::npos);
}

TEST(ChromiumLauncherTest, TheBrowserComesFromASetting) {
  EXPECT_EQ(browser_program([](std::string_view) { return std::optional<std::string>(); }), "chromium");
  // Answers to this one name only, so the test also fails if browser_program asks for another
  // variable.
  EXPECT_EQ(browser_program([](std::string_view name) {
              return name == "KIV_BROWSER" ? std::optional<std::string>("/opt/chromium/chrome") : std::nullopt;
            }),
            "/opt/chromium/chrome");
}

}  // namespace
}  // namespace kiv::app
