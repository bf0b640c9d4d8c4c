// The pop-ups' Windows adapters on the system's own windows: the layered
// window's class, styles and messages, its timer and posts through the
// thread's message queue, presenting a frame, the emoji and art renderer,
// and the clipboard history of the Windows Runtime.
#include "candidate/src/win32/layered_window_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "candidate/src/win32/clipboard_history_winrt.h"
#include "candidate/src/win32/d2d_glyph_rasterizer.h"
#include "core/src/base/file_io.h"
#include "core/src/testing/scratch_folder.h"
#include "ui/src/testing/win32/message_pump.h"
#include "ui/src/win32/d2d_renderer.h"

namespace kiv::candidate {
namespace {

struct Recorded {
  std::vector<Popup> timers;
  std::vector<ui::PixelPoint> clicks;
  std::vector<int> wheels;
  std::vector<std::pair<AppMessage, std::uint64_t>> apps;
};

class RecordingEvents final : public WindowEvents {
 public:
  void on_timer(Popup popup) override { seen.timers.push_back(popup); }
  void on_click(Popup, ui::PixelPoint point) override { seen.clicks.push_back(point); }
  bool on_wheel(Popup popup, int delta) override {
    seen.wheels.push_back(delta);
    return popup == Popup::kPanel;
  }
  std::int64_t on_app(Popup popup, AppMessage message, std::uint64_t wparam) override {
    seen.apps.emplace_back(message, wparam);
    return popup == Popup::kCandidates && message == AppMessage::kRowCentre ? 0x00230011 : 0;
  }
  Recorded seen;
};

HWND hwnd(WindowId id) { return reinterpret_cast<HWND>(id); }

using ui::testing::pump_until;

class LayeredWindows : public ::testing::Test {
 protected:
  LayeredWindowSystem screen_{GetModuleHandleW(nullptr), [this] { ++holds_; }, [this] { --holds_; }};
  RecordingEvents events_;
  int holds_ = 0;
};

TEST_F(LayeredWindows, MakeNonActivatingTopmostToolPopupsOfTheirClass) {
  const WindowId candidates = screen_.create_popup(Popup::kCandidates, events_);
  const WindowId panel = screen_.create_popup(Popup::kPanel, events_);
  ASSERT_NE(candidates, kNoWindow);
  ASSERT_NE(panel, kNoWindow);
  for (const WindowId id : {candidates, panel}) {
    wchar_t name[64] = {};
    GetClassNameW(hwnd(id), name, 64);
    EXPECT_STREQ(name, kWindowClass);
    EXPECT_EQ(DWORD(GetWindowLongPtrW(hwnd(id), GWL_EXSTYLE)) & 0x08080088u, 0x08080088u);
    EXPECT_EQ(DWORD(GetWindowLongPtrW(hwnd(id), GWL_STYLE)) & ~WS_CLIPSIBLINGS, DWORD(WS_POPUP));
    EXPECT_FALSE(IsWindowVisible(hwnd(id)));
  }
  wchar_t title[16] = {};
  GetWindowTextW(hwnd(candidates), title, 16);
  EXPECT_STREQ(title, L"Kiv");
  EXPECT_EQ(GetPropW(hwnd(panel), kPanelProperty), reinterpret_cast<HANDLE>(1));
  EXPECT_EQ(GetPropW(hwnd(candidates), kPanelProperty), nullptr);
  EXPECT_EQ(screen_.dpi(candidates), 96u);

  screen_.set_title(candidates, "\u0986\u09AE\u09BF\nami");
  GetWindowTextW(hwnd(candidates), title, 16);
  EXPECT_STREQ(title, L"\u0986\u09AE\u09BF\nami");
  screen_.set_title(candidates, "\xff\xfe");  // not UTF-8: an empty title
  GetWindowTextW(hwnd(candidates), title, 16);
  EXPECT_STREQ(title, L"");

  // Shown topmost, never active; hidden again.
  const HWND before = GetForegroundWindow();
  screen_.show(candidates);
  EXPECT_TRUE(IsWindowVisible(hwnd(candidates)));
  EXPECT_NE(GetForegroundWindow(), hwnd(candidates));
  EXPECT_EQ(GetForegroundWindow(), before);
  EXPECT_NE(DWORD(GetWindowLongPtrW(hwnd(candidates), GWL_EXSTYLE)) & WS_EX_TOPMOST, 0u);
  screen_.hide(candidates);
  EXPECT_FALSE(IsWindowVisible(hwnd(candidates)));
}

// The window procedure hands each message to the window's events with its
// arguments as Windows packs them.
TEST_F(LayeredWindows, HandMessagesToTheirEvents) {
  const WindowId candidates = screen_.create_popup(Popup::kCandidates, events_);
  const WindowId panel = screen_.create_popup(Popup::kPanel, events_);
  const HWND c = hwnd(candidates), p = hwnd(panel);
  EXPECT_EQ(SendMessageW(c, WM_MOUSEACTIVATE, WPARAM(c), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)), MA_NOACTIVATE);
  EXPECT_EQ(SendMessageW(c, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(-3, 40)), 0);
  EXPECT_EQ(SendMessageW(p, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), 0), 0);
  SendMessageW(c, WM_MOUSEWHEEL, MAKEWPARAM(0, 240), 0);
  EXPECT_EQ(SendMessageW(c, kRowCentreMessage, 2, 0), 0x00230011);
  SendMessageW(p, kClipboardReadyMessage, 0, 0);
  SendMessageW(c, kGlyphsReadyMessage, 7, 0);
  SendMessageW(c, WM_TIMER, 1, 0);
  SendMessageW(p, WM_TIMER, 5, 0);  // not the window's timer
  EXPECT_EQ(events_.seen.clicks, (std::vector<ui::PixelPoint>{{-3, 40}}));
  EXPECT_EQ(events_.seen.wheels, (std::vector<int>{-120, 240}));
  EXPECT_EQ(events_.seen.timers, (std::vector<Popup>{Popup::kCandidates}));
  const std::vector<std::pair<AppMessage, std::uint64_t>> apps = {
      {AppMessage::kRowCentre, 2}, {AppMessage::kClipboardReady, 0}, {AppMessage::kGlyphsReady, 7}};
  EXPECT_EQ(events_.seen.apps, apps);
}

// The timer ticks through the thread's queue until killed, and a post from
// another thread arrives on this one.
TEST_F(LayeredWindows, RunTheirTimerAndTakePostsFromOtherThreads) {
  const WindowId candidates = screen_.create_popup(Popup::kCandidates, events_);
  screen_.set_timer(candidates, 10);
  EXPECT_TRUE(pump_until([&] { return events_.seen.timers.size() >= 2; }));
  screen_.kill_timer(candidates);
  std::thread poster([&] { screen_.post(candidates, AppMessage::kGlyphsReady, 3); });
  poster.join();
  EXPECT_TRUE(pump_until([&] { return !events_.seen.apps.empty(); }));
  ASSERT_FALSE(events_.seen.apps.empty());
  EXPECT_EQ(events_.seen.apps.back(), std::make_pair(AppMessage::kGlyphsReady, std::uint64_t{3}));
  const size_t ticks = events_.seen.timers.size();
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  EXPECT_LE(events_.seen.timers.size(), ticks + 1);  // at most one already queued
}

// A presented frame moves and sizes the window to the surface; the frame of
// another renderer goes through a DIB of the window's own.
TEST_F(LayeredWindows, PresentFramesAtTheirPosition) {
  const WindowId candidates = screen_.create_popup(Popup::kCandidates, events_);
  const std::unique_ptr<ui::Renderer> renderer = ui::D2DRenderer::create_for_window();
  ASSERT_TRUE(renderer);
  ASSERT_TRUE(renderer->begin_frame(60, 30, 1));
  renderer->fill_rounded_rect({0, 0, 60, 30}, 8, {1, 1, 1, 1});
  ASSERT_TRUE(renderer->end_frame());
  screen_.present(candidates, *renderer, {120, 80}, 255);
  screen_.show(candidates);
  RECT r{};
  ASSERT_TRUE(GetWindowRect(hwnd(candidates), &r));
  EXPECT_EQ(r.left, 120);
  EXPECT_EQ(r.top, 80);
  EXPECT_EQ(r.right - r.left, 60);
  EXPECT_EQ(r.bottom - r.top, 30);

  auto offscreen = renderer->create_offscreen();
  ASSERT_TRUE(offscreen);
  ASSERT_TRUE(offscreen->begin_frame(40, 20, 1));
  ASSERT_TRUE(offscreen->end_frame());
  screen_.present(candidates, *offscreen, {10, 12}, 128);
  ASSERT_TRUE(GetWindowRect(hwnd(candidates), &r));
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.right - r.left, 40);

  const ui::PixelRect work = screen_.work_area_near({r.left, r.top});
  EXPECT_GT(work.right - work.left, 0);
  EXPECT_GT(work.bottom - work.top, 0);
  screen_.hold_module();
  EXPECT_EQ(holds_, 1);
  screen_.release_module();
  EXPECT_EQ(holds_, 0);
}

class Rasterizer : public ::testing::Test {
 protected:
  void TearDown() override { std::filesystem::remove_all(install_); }
  const std::filesystem::path install_ = core::testing::scratch_folder();
  std::unique_ptr<D2DGlyphRasterizer> rasterizer_ = D2DGlyphRasterizer::create(install_);
};

// Emoji from the emoji face at the asked size, art files at the asked
// height; nothing for a size of 0 or a missing file.
TEST_F(Rasterizer, RendersEmojiAndScalesArt) {
  ASSERT_TRUE(rasterizer_);
  const std::vector<ui::ImageFrame> heart = rasterizer_->render("glyph:\u2764\uFE0F", 32);
  ASSERT_EQ(heart.size(), 1u);
  EXPECT_GE(heart[0].width, 20u);
  EXPECT_GE(heart[0].height, 20u);
  int inked = 0;
  for (size_t i = 3; i < heart[0].pixels.size(); i += 4) inked += heart[0].pixels[i] > 128;
  EXPECT_GT(inked, 100);

  const auto png = core::read_file_bytes(std::filesystem::path(KIV_SOURCE_DIR) / "ui/src/testdata/green-200x100.png");
  ASSERT_TRUE(png);
  ASSERT_TRUE(core::replace_file(install_ / "art" / "sticker-x.png", std::string(png->begin(), png->end())).ok());
  const std::vector<ui::ImageFrame> sticker = rasterizer_->render("sticker-x.png", 40);
  ASSERT_EQ(sticker.size(), 1u);
  EXPECT_EQ(sticker[0].width, 80u);
  EXPECT_EQ(sticker[0].height, 40u);
  EXPECT_TRUE(rasterizer_->render("glyph:\u2764\uFE0F", 0).empty());
  EXPECT_TRUE(rasterizer_->render("missing.png", 40).empty());
}

// The emoji face's own colours: the heart is red.
TEST_F(Rasterizer, RendersEmojiInColour) {
  ASSERT_TRUE(rasterizer_);
  const std::vector<ui::ImageFrame> heart = rasterizer_->render("glyph:\u2764\uFE0F", 32);
  ASSERT_EQ(heart.size(), 1u);
  int red = 0;
  for (size_t i = 0; i + 3 < heart[0].pixels.size(); i += 4) {
    red += heart[0].pixels[i + 3] > 128 && heart[0].pixels[i + 2] > 2 * heart[0].pixels[i + 1] + 40;
  }
  EXPECT_GT(red, 50);
}

// The clipboard history's reader answers: at most 20 texts, or none on a
// system without the history (or with it turned off).
TEST(WinrtClipboardHistory, ReadsTheHistoryOrReportsItUnavailable) {
  std::unique_ptr<ClipboardHistorySource> source = winrt_clipboard_history();
  ASSERT_TRUE(source);
  const std::optional<std::vector<std::string>> texts = read_clipboard_texts(*source);
  if (texts) {
    EXPECT_LE(texts->size(), kClipboardTexts);
  }
}

}  // namespace
}  // namespace kiv::candidate
