#include "app/src/window/browser_window.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <fstream>

#include "core/src/testing/child_process.h"
#include "core/src/testing/scratch_folder.h"
#include "core/src/testing/xvfb.h"

namespace kiv::app {
namespace {

namespace fs = std::filesystem;
using core::testing::ChildProcess;
using core::testing::EnvironmentChanges;

// The processes `pid` started, from /proc.
std::vector<pid_t> children_of(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  std::vector<pid_t> out;
  for (pid_t child = 0; in >> child;) out.push_back(child);
  return out;
}

bool forwarding_page_left(const fs::path& runtime) {
  for (const auto& entry : fs::directory_iterator(runtime)) {
    if (entry.path().filename().string().starts_with("kiv-window-")) return true;
  }
  return false;
}

// kiv on a display: Chromium opens the page through the forwarding page
// (which goes once the key is spent), and closing the browser ends kiv.
TEST(BrowserWindowTest, KivShowsItsPageInChromiumAndEndsWithIt) {
  if (!fs::exists("/usr/bin/chromium")) GTEST_SKIP() << "no chromium";
  core::testing::Xvfb server(1280, 800);
  ASSERT_FALSE(server.display().empty());
  const fs::path dir = core::testing::scratch_folder();
  const fs::path runtime = dir / "run";
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  ChildProcess kiv({KIV_BINARY},
                   EnvironmentChanges{{"DISPLAY", server.display()},
                                      {"APPDATA", (dir / "appdata").string()},
                                      {"HOME", dir.string()},
                                      {"XDG_RUNTIME_DIR", runtime.string()},
                                      {"XDG_CONFIG_HOME", (dir / "config").string()},
                                      // Mesa finds the home it caches shaders in from the
                                      // account, not HOME.
                                      {"XDG_CACHE_HOME", (dir / "cache").string()},
                                      {"LOCALAPPDATA", (dir / "localappdata").string()},
                                      {"WINDIR", (dir / "windows").string()},
                                      {"KIV_SITE", "http://127.0.0.1:9"},
                                      {"KIV_SHELL", std::nullopt}});
  ASSERT_TRUE(kiv.started());
  const fs::path profile = dir / "appdata" / "Kiv" / "browser-profile";
  const bool shown = core::testing::wait_until(
      [&] { return fs::exists(profile / "Default") && !forwarding_page_left(runtime) && children_of(kiv.pid()).size() == 1; },
      std::chrono::seconds(30));
  ASSERT_TRUE(shown) << kiv.read_rest_of_errors(std::chrono::milliseconds(100));
  EXPECT_EQ(kiv.wait(std::chrono::milliseconds(0)), std::nullopt) << "kiv runs while its window is open";

  const std::vector<pid_t> browser = children_of(kiv.pid());
  ASSERT_EQ(browser.size(), 1u);
  ::kill(browser.front(), SIGTERM);
  EXPECT_EQ(kiv.wait(std::chrono::seconds(20)), 0);
  fs::remove_all(dir);
}

// A page in the user's own browser has gone a minute after the last look
// that found it listening, or a minute after the launch when it never did.
TEST(PageLifeTest, GoneAMinuteAfterThePageWasLastSeen) {
  const PageLife::Clock::time_point t0{};
  using std::chrono::seconds;
  PageLife never(t0);
  EXPECT_FALSE(never.gone(0, t0 + seconds(59)));
  EXPECT_TRUE(never.gone(0, t0 + seconds(60)));

  PageLife seen(t0);
  EXPECT_FALSE(seen.gone(1, t0 + seconds(50)));
  EXPECT_FALSE(seen.gone(0, t0 + seconds(100)));
  // A reload: the stream comes back before the minute is out.
  EXPECT_FALSE(seen.gone(2, t0 + seconds(105)));
  EXPECT_FALSE(seen.gone(0, t0 + seconds(164)));
  EXPECT_TRUE(seen.gone(0, t0 + seconds(165)));
}

// The window opens in the stored theme; "system" (and a missing or broken
// file, whose theme is the default light) follows what the system says.
TEST(BrowserWindowTest, TheWindowOpensInTheStoredTheme) {
  struct Case {
    std::optional<std::string> settings;
    bool system_dark;
    std::optional<std::string> theme;
    std::string_view shown;
  };
  const Case cases[] = {
      {R"({"appTheme":"dark"})", false, "dark", "dark"},
      {R"({"appTheme":"light"})", true, "light", "light"},
      {R"({"appTheme":"system"})", true, std::nullopt, "dark"},
      {R"({"appTheme":"system"})", false, std::nullopt, "light"},
      {std::nullopt, true, "light", "light"},
      {"{not json", false, "light", "light"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings.value_or("(none)"));
    const fs::path dir = core::testing::scratch_folder();
    if (c.settings) core::testing::write(dir / "settings.json", *c.settings);
    WindowSettings base;
    base.theme = "dark";  // the base's own theme never counts
    const WindowSettings window = window_in_stored_theme(base, dir, c.system_dark);
    EXPECT_EQ(window.theme, c.theme);
    EXPECT_EQ(shown_theme(window.theme, window.system_dark), c.shown);
    EXPECT_EQ(shown_background(window), c.shown == "dark" ? kDarkWindowColour : WindowSettings{}.background);
    fs::remove_all(dir);
  }
}

}  // namespace
}  // namespace kiv::app
