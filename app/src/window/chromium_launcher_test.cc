#include "app/src/window/chromium_launcher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "core/src/testing/scratch_folder.h"

namespace kiv::app {
namespace {

bool has(const std::vector<std::string>& args, const std::string& arg) {
  return std::find(args.begin(), args.end(), arg) != args.end();
}

TEST(ChromiumLauncherTest, AnAppWindowOnKivsOwnProfile) {
  BrowserLaunch launch;
  launch.profile = browser_profile("/home/u/.config/Kiv");
  launch.address = "file:///run/user/1000/kiv-window-7.html";
  const std::vector<std::string> args = chromium_args(launch);
  EXPECT_EQ(args.front(), "chromium");
  EXPECT_TRUE(has(args, "--app=file:///run/user/1000/kiv-window-7.html"));
  EXPECT_TRUE(has(args, "--window-size=1080,720"));
  EXPECT_TRUE(has(args, "--user-data-dir=/home/u/.config/Kiv/browser-profile"));
  EXPECT_TRUE(has(args, "--no-first-run"));
  EXPECT_FALSE(has(args, "--no-sandbox"));
  launch.as_root = true;
  EXPECT_TRUE(has(chromium_args(launch), "--no-sandbox"));
}

TEST(ChromiumLauncherTest, TheBrowserComesFromASetting) {
  EXPECT_EQ(browser_program([](std::string_view) { return std::optional<std::string>(); }), "chromium");
  EXPECT_EQ(browser_program([](std::string_view name) {
              return name == "KIV_BROWSER" ? std::optional<std::string>("/opt/chromium/chrome") : std::nullopt;
            }),
            "/opt/chromium/chrome");
}

TEST(ChromiumLauncherTest, TheForwardingPageIsForThisUserOnly) {
  const std::filesystem::path dir = core::testing::scratch_folder();
  core::Result<std::filesystem::path> page = write_forwarding_page(dir, "http://127.0.0.1:5/__launch?key=K");
  ASSERT_TRUE(page.ok());
  struct stat info{};
  ASSERT_EQ(::stat(page->c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(core::testing::read(*page), forwarding_page("http://127.0.0.1:5/__launch?key=K"));
  EXPECT_NE(core::testing::read(*page).find("content=\"0;url=http://127.0.0.1:5/__launch?key=K\""), std::string::npos);
  // Written again over a stale one, never through a link.
  EXPECT_TRUE(write_forwarding_page(dir, "http://127.0.0.1:6/__launch?key=L").ok());
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kiv::app
