#include "osk/src/osk_main.h"

#include <gtest/gtest.h>

#include "osk/src/testing/fake_platform.h"

namespace kiv::osk {
namespace {

using testing::FakePlatform;

// An absolute folder on this platform (on a drive on Windows).
const std::filesystem::path kAppData = std::filesystem::absolute("/data");
const std::filesystem::path kFile = kAppData / "Kiv" / "onscreen-keyboard.json";

FakePlatform platform() {
  FakePlatform p;
  p.env["APPDATA"] = kAppData.string();
  p.frame = {16, 39};
  p.client_offset = {8, 31};
  return p;
}

TEST(Start, StepsInOrder) {
  FakePlatform p = platform();
  EXPECT_EQ(osk_main(p), kExitOk);
  EXPECT_EQ(p.log, (std::vector<std::string>{
                       "show running board: none",
                       "dpi awareness",
                       "create window",
                       "dpi 96",
                       "outer size of 815 x 401",
                       "work area",
                       "environment APPDATA",
                       "read " + kFile.string(),
                       "place at (544, 576) size 831 x 440",
                       "show",
                       "environment KIV_OSK_DUMP",
                       "message loop",
                       "loop ended",
                   }));
  // The first paint, inside show, already saw the board.
  ASSERT_TRUE(p.last_paint);
  EXPECT_EQ(p.last_paint->size(), 1u + 5u + 222u);
}

TEST(Start, SizedForTheWindowsDpi) {
  FakePlatform p = platform();
  p.dpi = 144;
  p.frame = {};
  EXPECT_EQ(osk_main(p), kExitOk);
  EXPECT_EQ(p.lines("outer size"), std::vector<std::string>{"outer size of 1222 x 601"});
  EXPECT_EQ(p.lines("place"), std::vector<std::string>{"place at (349, 415) size 1222 x 601"});
}

TEST(Start, ASecondStartOnlyShowsTheRunningBoard) {
  FakePlatform p = platform();
  p.running_board = true;
  p.env["KIV_OSK_DUMP"] = "/tmp/dump.json";
  EXPECT_EQ(osk_main(p), kExitOk);
  EXPECT_EQ(p.log, std::vector<std::string>{"show running board: found"});
  EXPECT_TRUE(p.files.empty());
}

TEST(Start, NoWindowEndsWith101) {
  FakePlatform p = platform();
  p.window_fails = true;
  p.env["KIV_OSK_DUMP"] = "/tmp/dump.json";
  EXPECT_EQ(osk_main(p), kExitNoWindow);
  EXPECT_EQ(p.log.back(), "create window: failed");
  EXPECT_TRUE(p.files.empty());
}

// A whole session: the dump, a click at a dumped centre, a drag off a key,
// a move and a close. Every effect re-enters the controller with a paint,
// as a synchronous message would, and finds the state free.
TEST(Start, ClicksMovesAndClose) {
  FakePlatform p = platform();
  p.env["KIV_OSK_DUMP"] = "/tmp/dump.json";
  // A paint that found the state in use would draw the background alone.
  p.reenter = [](ClickController& c) { EXPECT_EQ(c.paint({815, 401}).size(), 1u + 5u + 2u * 111u); };
  p.script = {
      [](ClickController& c) { return c.button_down({32, 50}); },
      [](ClickController& c) { return c.button_up({32, 50}); },
      [](ClickController& c) { return c.button_down({32, 50}); },
      [](ClickController& c) { return c.button_up({80, 50}); },
      [&p](ClickController& c) {
        p.corner = {10, 20};
        return c.exit_size_move();
      },
      [](ClickController& c) { return c.dpi_changed(120, {10, 20, 1053, 560}); },
      [](ClickController& c) { return c.close(); },
      [](ClickController& c) { return c.button_down({0, 0}); },  // never reached
  };
  EXPECT_EQ(osk_main(p), kExitOk);
  // The dump's first point is key 0's centre on the screen.
  EXPECT_NE(p.files["/tmp/dump.json"].find("\"x\": 584,\n    \"y\": 657\n"), std::string::npos);
  ASSERT_EQ(p.sent.size(), 1u);
  EXPECT_EQ(p.sent[0], (std::vector<InputRecord>{{0, 0x0995, kKeyEventUnicode},
                                                 {0, 0x0995, kKeyEventUnicode | kKeyEventKeyUp}}));
  const std::vector<std::string> loop(std::find(p.log.begin(), p.log.end(), "message loop"), p.log.end());
  EXPECT_EQ(loop, (std::vector<std::string>{
                      "message loop",
                      "capture", "invalidate",
                      "release capture", "invalidate", "send 2",
                      "capture", "invalidate",
                      "release capture", "invalidate",
                      "window corner", "environment APPDATA", "replace " + kFile.string(),
                      "set rect", "invalidate",
                      "window corner", "environment APPDATA", "replace " + kFile.string(),
                      "destroy window", "quit",
                      "loop ended",
                  }));
  EXPECT_EQ(p.files[kFile], R"({"x":10,"y":20})");
  // The last paint is at the new scale: key 0 at 1.25.
  EXPECT_EQ(std::get<RoundRect>((*p.last_paint)[6]).rect, (ui::PixelRect{17, 40, 62, 85}));
}

}  // namespace
}  // namespace kiv::osk
