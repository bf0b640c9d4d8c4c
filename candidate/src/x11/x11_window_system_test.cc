// The candidate window on an Xvfb display of its own: where it shows, what
// it draws, the row-centre query of outside tools and a click through XTest.
#include "candidate/src/x11/x11_window_system.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include "candidate/src/extras_panel.h"
#include "candidate/src/popup_windows.h"
#include "ui/src/cairo/cairo_glyph_renderer.h"
#include "ui/src/cairo/pango_text_engine.h"
#include "ui/src/glyph_source.h"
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

namespace kiv::candidate {
namespace {

// The extras panel of a word on a laptop screen at 125 %, with the
// candidate window in the middle: its real layout, art and fonts, and a
// picture of the screen for a person to look at.
class ShortScreenTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ASSERT_FALSE(xvfb_.display().empty()) << "Xvfb did not start";
    tool_ = XOpenDisplay(xvfb_.display().c_str());
    ASSERT_TRUE(tool_);
    auto opened = X11WindowSystem::open({xvfb_.display(), 120}, clock_);
    ASSERT_TRUE(opened.ok()) << opened.error().detail;
    windows_ = std::move(*opened);
    auto text = ui::PangoTextEngine::create();
    auto glyph_text = ui::PangoTextEngine::create();
    ASSERT_TRUE(text.ok() && glyph_text.ok());
    text_ = std::move(*text);
    renderer_ = std::make_unique<ui::CairoGlyphRenderer>(std::move(*glyph_text), KIV_ART_PARENT);
    glyphs_ = std::make_unique<ui::SyncGlyphSource>(*renderer_, [this](ui::Waiter waiter) {
      windows_->post(waiter, AppMessage::kGlyphsReady, 0);
    });
    popups_ = std::make_unique<PopupWindows>(PopupConfig{
        *windows_, *text_, *glyphs_, [] { return std::make_unique<ui::CairoRenderer>(); }, clock_, clock_,
        KIV_ART_PARENT, [] { return false; }, extras_panel_layouter(history_, KIV_ART_PARENT), {}});
  }
  void TearDown() override {
    popups_.reset();
    windows_.reset();
    if (tool_) XCloseDisplay(tool_);
  }

  // Opens `tab` for "valobasi" with the caret at y = 600.
  void open(std::uint8_t tab) {
    core::Suggestions view;
    view.roman = "valobasi";
    view.candidates = {"ভালোবাসা", "ভালবাসি", "ভালোবাসি", "ভালোবাসার", "ভালোবেসে"};
    strip_.key_text = "valobasi";
    strip_.extras.emoji = {"❤️", "😍", "🥰", "💕"};
    strip_.extras.stickers = {"love"};
    strip_.extras.gifs = {"hearts"};
    strip_.extras.word = "ভালোবাসা";
    strip_.tab = kPanelClosed;
    popups_->show_candidates(view, &strip_, {300, 600, 302, 620}, 18, "light", "guided", "", nullptr);
    strip_.tab = tab;
    // On the Kaomoji tab the second row of Joy, whose faces need the
    // symbol faces' shapes (◠ ◕ ✧).
    strip_.selected_cell = tab == core::kKaomojiTab ? 4 : 0;
    show_extras_panel(*popups_, strip_, core::Recent{}, false, nullptr, history_);
  }

  // Lets every show, glide and picture finish.
  void settle() {
    for (int step = 0; step < 20; ++step) {
      now_ += 0.1;
      clock_.set_seconds(now_);
      windows_->dispatch();
    }
    XSync(tool_, False);
    windows_->dispatch();
  }

  // The whole screen as a PNG in the build's scratch folder.
  void save_screen(const std::string& name) {
    const int w = DisplayWidth(tool_, DefaultScreen(tool_)), h = DisplayHeight(tool_, DefaultScreen(tool_));
    XImage* image = XGetImage(tool_, DefaultRootWindow(tool_), 0, 0, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
    ASSERT_TRUE(image);
    ui::ImageFrame frame{std::uint32_t(w), std::uint32_t(h), {}};
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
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

  core::testing::Xvfb xvfb_{1366, GetParam()};
  Display* tool_ = nullptr;
  core::testing::FakeMonotonicClock clock_;
  std::shared_ptr<ClipboardHistory> history_ = std::make_shared<ClipboardHistory>(
      []() -> std::unique_ptr<ClipboardHistorySource> { return nullptr; });
  std::unique_ptr<X11WindowSystem> windows_;
  std::unique_ptr<ui::PangoTextEngine> text_;
  std::unique_ptr<ui::CairoGlyphRenderer> renderer_;
  std::unique_ptr<ui::SyncGlyphSource> glyphs_;
  std::unique_ptr<PopupWindows> popups_;
  PanelContent strip_;
  double now_ = 0;
};

TEST_P(ShortScreenTest, ThePanelKeepsItsTabsAndAWholeRowOnTheScreen) {
  const int screen = GetParam();
  for (const std::uint8_t tab : {std::uint8_t(1), std::uint8_t(2), std::uint8_t(3)}) {
    SCOPED_TRACE(int(tab));
    open(tab);
    settle();
    float least = 0, grid = 0, scale = 0;
    std::int32_t content_top = 0, content_bottom = 0;
    {
      auto p = popups_->slot(Popup::kPanel).write();
      ASSERT_TRUE(p);
      const ui::AnimatedWindow& a = (*p)->anim;
      scale = a.scale;
      least = 2 + 20 + panel_tab(tab).cell_height + 4;
      grid = (*p)->scroll.grid_limit;
      content_top = a.target.y + std::int32_t(std::lround(ui::content_origin(a, now_).y * scale));
      content_bottom = content_top + std::int32_t(std::lround((a.needed_size.h - 28) * scale));
    }
    EXPECT_FLOAT_EQ(scale, 1.25f);
    // Neither side holds the whole panel: the grid gives up all but a row.
    EXPECT_GE(grid, least);
    EXPECT_LT(grid, kPanelGridLimit);
    EXPECT_GE(content_top, 0);
    EXPECT_LE(content_bottom, screen);
    save_screen("x11-panel-" + std::to_string(screen) + "-" + std::string(panel_tab(tab).name) + ".png");
    popups_->hide_all_now();
    windows_->dispatch();
  }
}

INSTANTIATE_TEST_SUITE_P(LaptopScreens, ShortScreenTest, ::testing::Values(768, 800));

}  // namespace
}  // namespace kiv::candidate
