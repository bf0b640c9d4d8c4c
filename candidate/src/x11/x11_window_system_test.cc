// The candidate window on an Xvfb display of its own: where it shows, what
// it draws, the row-centre query of outside tools and a click through XTest.
#include "candidate/src/x11/x11_window_system.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include "candidate/src/popup_windows.h"
#include "core/src/testing/fake_clock.h"
#include "core/src/testing/xvfb.h"
#include "ui/src/cairo/cairo_renderer.h"
#include "ui/src/testing/scenes.h"

// Last: Xlib's macros would break the headers above.
#include "candidate/src/testing/x11_probe.h"
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace kiv::candidate {
namespace {

using core::testing::wait_until;

TEST(ComposeForScreenTest, ConstantAlphaAndBackdrop) {
  std::vector<std::uint8_t> px = {100, 50, 0, 200, 0, 0, 0, 0};
  compose_for_screen(px, 255, false, 0);
  EXPECT_EQ(px, (std::vector<std::uint8_t>{100, 50, 0, 200, 0, 0, 0, 0}));
  compose_for_screen(px, 128, false, 0);
  EXPECT_EQ(px, (std::vector<std::uint8_t>{50, 25, 0, 100, 0, 0, 0, 0}));
  std::vector<std::uint8_t> over = {100, 50, 0, 200, 0, 0, 0, 0};
  compose_for_screen(over, 255, true, 0x0A1428);  // blue 0x28, green 0x14, red 0x0A
  EXPECT_EQ(over, (std::vector<std::uint8_t>{109, 54, 2, 255, 40, 20, 10, 255}));
}

class X11WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(xvfb_.display().empty()) << "Xvfb did not start";
    tool_ = XOpenDisplay(xvfb_.display().c_str());
    ASSERT_TRUE(tool_);
    auto opened = X11WindowSystem::open({xvfb_.display(), 96}, clock_);
    ASSERT_TRUE(opened.ok()) << opened.error().detail;
    windows_ = std::move(*opened);
    popups_ = std::make_unique<PopupWindows>(PopupConfig{
        *windows_, text_, glyphs_, [] { return std::make_unique<ui::CairoRenderer>(); }, clock_, clock_, "",
        [] { return false; }, {}, {}});
  }
  void TearDown() override {
    popups_.reset();
    windows_.reset();
    if (tool_) XCloseDisplay(tool_);
  }

  // Runs the windows' loop until the tool sees `ready`.
  bool pump_until(const std::function<bool()>& ready) {
    return wait_until([&] {
      windows_->dispatch();
      XSync(tool_, False);
      return ready();
    });
  }

  XWindowAttributes attributes(::Window w) {
    XWindowAttributes a{};
    XGetWindowAttributes(tool_, w, &a);
    return a;
  }

  std::uint32_t screen_pixel(int x, int y) {
    XImage* image = XGetImage(tool_, DefaultRootWindow(tool_), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0;
    const std::uint32_t p = std::uint32_t(XGetPixel(image, 0, 0)) & 0xFFFFFF;
    XDestroyImage(image);
    return p;
  }

  // What the screen shows of the window, as a PNG in the build's scratch
  // folder for a person to look at.
  void save_screen(const XWindowAttributes& a, const char* name) {
    XImage* image = XGetImage(tool_, DefaultRootWindow(tool_), a.x, a.y, unsigned(a.width),
                              unsigned(a.height), AllPlanes, ZPixmap);
    ASSERT_TRUE(image);
    ui::ImageFrame frame{std::uint32_t(a.width), std::uint32_t(a.height), {}};
    for (int y = 0; y < a.height; ++y) {
      for (int x = 0; x < a.width; ++x) {
        const unsigned long p = XGetPixel(image, x, y);
        frame.pixels.insert(frame.pixels.end(), {std::uint8_t(p), std::uint8_t(p >> 8), std::uint8_t(p >> 16), 255});
      }
    }
    XDestroyImage(image);
    const char* dir = std::getenv("KIV_TEST_TMP");
    const std::filesystem::path out = std::filesystem::path(dir ? dir : "/tmp") / name;
    std::filesystem::create_directories(out.parent_path());
    EXPECT_TRUE(ui::write_png(out, frame).ok());
  }

  core::testing::Xvfb xvfb_;
  Display* tool_ = nullptr;
  core::testing::FakeMonotonicClock clock_;
  ui::FakeTextEngine text_;
  ui::testing::TableGlyphSource glyphs_;
  std::unique_ptr<X11WindowSystem> windows_;
  std::unique_ptr<PopupWindows> popups_;
  ::Window shown_ = 0;
};

TEST_F(X11WindowTest, ShowsAtTheCaretAnswersTheRowQueryAndTakesAClick) {
  std::vector<ui::ClickAction> clicks;
  core::Suggestions view;
  view.roman = "ami";
  view.candidates = {"আমি", "আমার", "আমায়"};
  popups_->show_candidates(view, nullptr, {100, 200, 102, 220}, 18, "light", "guided", "",
                           std::make_shared<const std::function<void(const ui::ClickAction&)>>(
                               [&](const ui::ClickAction& a) { clicks.push_back(a); }));
  clock_.set_seconds(2);  // past the show
  windows_->dispatch();

  // Find the window by its class, as an outside tool does.
  ASSERT_TRUE(pump_until([&] { return (shown_ = testing::find_candidate_window(tool_)) != 0; }));
  const XWindowAttributes a = attributes(shown_);
  EXPECT_EQ(a.x, 10);   // the text column on the caret's left edge
  EXPECT_EQ(a.y, 212);  // 8 DIPs above the caret's bottom
  EXPECT_TRUE(a.override_redirect);

  // Its title lists the candidates.
  EXPECT_EQ(testing::window_title(tool_, shown_), "আমি\nআমার\nআমায়");

  // Where row 1 is, asked with a client message.
  const auto centre = testing::query_row_centre(tool_, shown_, 1, [&](const auto& ready) { return pump_until(ready); });
  ASSERT_TRUE(centre);
  const int x = centre->x, y = centre->y;
  EXPECT_EQ(x, int(65.8 + 48 + 14));
  EXPECT_EQ(y, int(42.98 + 14.49 + 14));

  // The window is drawn: the row's highlight or text differs from the
  // backdrop and from what lies beside the window.
  EXPECT_NE(screen_pixel(a.x + 30, a.y + 30), screen_pixel(a.x + 500, a.y + 30));
  EXPECT_NE(screen_pixel(a.x + x, a.y + y), screen_pixel(a.x + 500, a.y + y));
  save_screen(a, "x11-candidate-window.png");

  // A click there through XTest picks row 1, and the callback runs.
  XTestFakeMotionEvent(tool_, -1, a.x + x, a.y + y, CurrentTime);
  XTestFakeButtonEvent(tool_, 1, True, CurrentTime);
  XTestFakeButtonEvent(tool_, 1, False, CurrentTime);
  XFlush(tool_);
  ASSERT_TRUE(pump_until([&] { return !clicks.empty(); }));
  EXPECT_EQ(clicks[0], (ui::ClickAction{ui::ClickAction::kRow, 0, 1}));

  // Hidden at once, it leaves the screen.
  popups_->hide_all_now();
  ASSERT_TRUE(pump_until([&] { return attributes(shown_).map_state != IsViewable; }));
  EXPECT_EQ(windows_->module_holds(), 0);
}

TEST_F(X11WindowTest, PostsAndTimersRunInTheLoop) {
  core::Suggestions view;
  view.roman = "ami";
  view.candidates = {"আমি"};
  popups_->show_candidates(view, nullptr, {100, 200, 102, 220}, 18, "dark", "cards", "", nullptr);
  const WindowId id = windows_->window_of(Popup::kCandidates);
  ASSERT_NE(id, kNoWindow);
  EXPECT_EQ(windows_->timer_timeout_ms(), 10);
  clock_.set_seconds(0.5);
  EXPECT_EQ(windows_->timer_timeout_ms(), 0);
  EXPECT_EQ(windows_->next_timeout_ms(), 0);
  windows_->dispatch();  // idle now: the crown keeps a slower timer
  EXPECT_EQ(windows_->timer_timeout_ms(), 31);

  // A glyph notice from another thread wakes the loop and brings back the
  // 10 ms timer.
  std::thread([&] { windows_->post(id, AppMessage::kGlyphsReady, 0); }).join();
  pollfd wake{windows_->fds()[1], POLLIN, 0};
  EXPECT_EQ(poll(&wake, 1, 1000), 1);
  windows_->dispatch();
  EXPECT_EQ(windows_->timer_timeout_ms(), 10);
}

}  // namespace
}  // namespace kiv::candidate
