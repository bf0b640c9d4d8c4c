#include "osk/src/x11/desktop.h"

#include <gtest/gtest.h>

namespace kiv::osk {
namespace {

TEST(Desktop, DpiFromResources) {
  struct Case {
    const char* resources;
    uint32_t dpi;
  } cases[] = {
      {nullptr, 96},
      {"", 96},
      {"Xft.dpi:\t144\n", 144},
      {"Xcursor.size:\t24\nXft.antialias:\t1\nXft.dpi:\t120\n", 120},
      {"*dpi:\t192\n", 192},
      {"Xft.dpi: 96.6\n", 97},
      {"Xft.dpi:\tlarge\n", 96},
      {"Xft.dpi:\t-144\n", 96},
      {"Xft.hinting:\t1\n", 96},
  };
  for (const Case& c : cases) EXPECT_EQ(dpi_from_resources(c.resources), c.dpi) << c.resources;
}

TEST(Desktop, WorkArea) {
  const ui::PixelSize screen{1920, 1080};
  const ui::PixelRect left_output{0, 0, 1920, 1080};
  const ui::PixelRect right_output{1920, 0, 3840, 1080};
  // A bare display: no window manager, no outputs known.
  EXPECT_EQ(choose_work_area({}, {}, screen), (ui::PixelRect{0, 0, 1920, 1080}));
  // A panel at the bottom of the virtual screen, two outputs side by side.
  const ui::PixelRect panel_area{0, 0, 3840, 1040};
  EXPECT_EQ(choose_work_area(panel_area, left_output, {3840, 1080}), (ui::PixelRect{0, 0, 1920, 1040}));
  EXPECT_EQ(choose_work_area(panel_area, right_output, {3840, 1080}), (ui::PixelRect{1920, 0, 3840, 1040}));
  EXPECT_EQ(choose_work_area(ui::PixelRect{0, 32, 1920, 1080}, {}, screen),
            (ui::PixelRect{0, 32, 1920, 1080}));
  // A work area that misses the output, or an empty one, gives the output.
  EXPECT_EQ(choose_work_area(ui::PixelRect{0, 0, 0, 0}, {}, screen), (ui::PixelRect{0, 0, 1920, 1080}));
  EXPECT_EQ(choose_work_area(ui::PixelRect{0, 0, 1920, 1080}, right_output, {3840, 1080}), right_output);
}

TEST(Desktop, AMoveEndsAfterAQuietTime) {
  using namespace std::chrono_literals;
  const MoveDebouncer::Clock::time_point t0{};
  MoveDebouncer moves;
  // The program's own placement is not a move.
  moves.placed({552, 655});
  moves.configured({552, 655}, t0);
  EXPECT_FALSE(moves.time_left(t0));
  EXPECT_FALSE(moves.take_ended(t0 + 1s));

  // A drag: each new corner restarts the quiet time.
  moves.configured({500, 600}, t0 + 1s);
  moves.configured({400, 500}, t0 + 1s + 200ms);
  EXPECT_EQ(moves.time_left(t0 + 1s + 250ms), 250ms);
  EXPECT_FALSE(moves.take_ended(t0 + 1s + 499ms));
  // A resize or restack at the same corner changes nothing.
  moves.configured({400, 500}, t0 + 1s + 450ms);
  EXPECT_TRUE(moves.take_ended(t0 + 1s + 500ms));
  EXPECT_FALSE(moves.take_ended(t0 + 2s));
  EXPECT_FALSE(moves.time_left(t0 + 2s));

  // Moved back by the user to where the program once placed it: a move.
  moves.configured({552, 655}, t0 + 3s);
  EXPECT_TRUE(moves.take_ended(t0 + 3s + 300ms));
}

}  // namespace
}  // namespace kiv::osk
