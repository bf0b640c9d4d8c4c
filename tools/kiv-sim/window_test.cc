// kiv-sim --window on an Xvfb display of its own: typing "ami" shows the
// real candidate window below the caret; a click through XTest on the
// second row, found by the row-centre query, commits that candidate.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/src/testing/child_process.h"
#include "core/src/testing/scratch_folder.h"
#include "core/src/testing/xvfb.h"

// Last: Xlib's macros would break the headers above.
#include "candidate/src/testing/x11_probe.h"
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace kiv::sim {
namespace {

namespace fs = std::filesystem;
using core::testing::wait_until;

class SimWindowTest : public core::testing::ScratchFolder {
 protected:
  void TearDown() override {
    if (tool_) XCloseDisplay(tool_);
  }

  std::map<std::string, std::optional<std::string>> environment() const {
    return {{"DISPLAY", xvfb_.display()},
            {"XDG_CONFIG_HOME", (dir_ / "config").string()},
            {"HOME", (dir_ / "home").string()},
            {"KIV_SITE", "http://127.0.0.1:9"},
            {"APPDATA", std::nullopt}};
  }

  core::testing::Xvfb xvfb_;
  Display* tool_ = nullptr;
};

TEST_F(SimWindowTest, TypingShowsTheWindowAndAClickOnARowCommitsIt) {
  ASSERT_FALSE(xvfb_.display().empty()) << "Xvfb did not start";
  tool_ = XOpenDisplay(xvfb_.display().c_str());
  ASSERT_TRUE(tool_);
  ASSERT_EQ(core::testing::run({KIV_SIM, "register", KIV_TSF_LIBRARY}, environment()), 0);

  const fs::path out = dir_ / "sim.out";
  core::testing::ChildProcess sim(
      {"/bin/sh", "-c",
       std::string("exec \"$0\" --window --folder \"$1\" --keys 'a m i {wait:5000}' >\"$2\" 2>&1"), KIV_SIM,
       (dir_ / "app").string(), out.string()},
      environment(), core::testing::ChildProcess::Streams::kInherited);

  ::Window shown = 0;
  ASSERT_TRUE(wait_until([&] { return (shown = candidate::testing::find_candidate_window(tool_)) != 0; })) << core::testing::read(out);
  XWindowAttributes a{};
  XGetWindowAttributes(tool_, shown, &a);
  EXPECT_TRUE(a.override_redirect);
  // Below the caret of kiv-sim's text window, whose top it overlaps by 8 DIPs.
  EXPECT_GT(a.y, 0);
  // Its title lists the rows; the window shows from the first letter on.
  std::string rows;
  ASSERT_TRUE(wait_until([&] { return (rows = candidate::testing::window_title(tool_, shown)).starts_with("আমি\n"); })) << rows;
  const size_t first_end = rows.find('\n');
  ASSERT_NE(first_end, std::string::npos) << rows;
  const std::string second = rows.substr(first_end + 1, rows.find('\n', first_end + 1) - first_end - 1);

  // Where row 1 is, asked as an outside tool asks.
  const auto centre = candidate::testing::query_row_centre(tool_, shown, 1, [](const auto& ready) {
    return wait_until(ready);
  });
  ASSERT_TRUE(centre);
  const int x = centre->x, y = centre->y;

  XTestFakeMotionEvent(tool_, -1, a.x + x, a.y + y, CurrentTime);
  XTestFakeButtonEvent(tool_, 1, True, CurrentTime);
  XTestFakeButtonEvent(tool_, 1, False, CurrentTime);
  XFlush(tool_);
  ASSERT_TRUE(wait_until([&] { return candidate::testing::find_candidate_window(tool_) == 0; }));

  ASSERT_EQ(sim.wait(std::chrono::seconds(15)), 0) << core::testing::read(out);
  const std::string printed = core::testing::read(out);
  const size_t last = printed.rfind("document 1: ");
  ASSERT_NE(last, std::string::npos) << printed;
  EXPECT_EQ(printed.substr(last, printed.find('\n', last) - last), "document 1: " + second + "|") << printed;
}

// Scripted clicks land on the real windows' items and go through their hit
// test: a row of the list, a tab of the strip, a cell of the panel.
TEST_F(SimWindowTest, ScriptedClicksGoToTheRealWindows) {
  ASSERT_FALSE(xvfb_.display().empty()) << "Xvfb did not start";
  ASSERT_EQ(core::testing::run({KIV_SIM, "register", KIV_TSF_LIBRARY}, environment()), 0);
  const fs::path out = dir_ / "sim.out";
  core::testing::ChildProcess sim(
      {"/bin/sh", "-c",
       std::string("exec \"$0\" --window --folder \"$1\" --keys "
                   "'a m i {wait:300} {click:row:1} b a {wait:300} {click:item:1} {wait:300} {click:cell:0} "
                   "{wait:300}' >\"$2\" 2>&1"),
       KIV_SIM, (dir_ / "app").string(), out.string()},
      environment(), core::testing::ChildProcess::Streams::kInherited);
  ASSERT_EQ(sim.wait(std::chrono::seconds(30)), 0) << core::testing::read(out);
  const std::string printed = core::testing::read(out);
  EXPECT_EQ(printed.find("nothing there to click"), std::string::npos) << printed;
  // The row click commits the second row, not the first.
  const size_t row = printed.find("{click:row:1}\n  document 1: ");
  ASSERT_NE(row, std::string::npos) << printed;
  const size_t text = printed.find(": ", row) + 2;
  const std::string committed = printed.substr(text, printed.find('\n', text) - text);
  EXPECT_TRUE(committed.ends_with("|") && committed.find('[') == std::string::npos) << committed;
  EXPECT_NE(committed, "আমি|");
  // The strip's Stickers tab opens the panel; its first cell pastes a sticker.
  EXPECT_NE(printed.find("<sticker-", printed.find("{click:cell:0}")), std::string::npos) << printed;
}

}  // namespace
}  // namespace kiv::sim
