// The on-screen keyboard's Windows port on the system's own windows: the
// window of its class and styles, its answers to activation and erasing,
// placing and showing it without taking the focus, the keys SendInput
// types into a focused edit box, and the GDI painter's pixels.
#include "osk/src/win32/win32_platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "osk/src/testing/built_in_board.h"
#include "osk/src/win32/gdi_painter.h"
#include "ui/src/testing/win32/message_pump.h"

namespace kiv::osk {
namespace {

using ui::testing::pump_until;

HWND keyboard_window() { return FindWindowW(L"KivOnscreenKeyboard", nullptr); }

class Keyboard : public ::testing::Test {
 protected:
  void SetUp() override { testing::install_built_in_board(cell_, 1.0f); }
  void TearDown() override {
    if (HWND w = keyboard_window()) DestroyWindow(w);
  }

  OskStateCell cell_;
  ClickController controller_{cell_};
  Win32Platform platform_;
};

TEST_F(Keyboard, WindowHasItsClassStylesAndAnswers) {
  EXPECT_FALSE(platform_.show_running_board());
  ASSERT_TRUE(platform_.create_window(controller_));
  const HWND w = keyboard_window();
  ASSERT_NE(w, nullptr);
  wchar_t caption[64] = {};
  GetWindowTextW(w, caption, 64);
  EXPECT_STREQ(caption, L"Kiv On-screen Keyboard");
  const auto style = DWORD(GetWindowLongPtrW(w, GWL_STYLE));
  const auto ex_style = DWORD(GetWindowLongPtrW(w, GWL_EXSTYLE));
  EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX), DWORD(WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX));
  EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX | WS_VISIBLE), 0u);
  EXPECT_EQ(ex_style & (WS_EX_NOACTIVATE | WS_EX_APPWINDOW | WS_EX_TOPMOST),
            DWORD(WS_EX_NOACTIVATE | WS_EX_APPWINDOW | WS_EX_TOPMOST));
  EXPECT_EQ(SendMessageW(w, WM_MOUSEACTIVATE, WPARAM(w), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)), MA_NOACTIVATE);
  EXPECT_EQ(SendMessageW(w, WM_ERASEBKGND, 0, 0), 1);

  // Placed and shown: the client area is the board's, the corner where it
  // was put, and the keyboard is not the active window.
  EXPECT_EQ(platform_.window_dpi(), 96u);
  const ui::PixelSize outer = platform_.outer_size({815, 401});
  EXPECT_GT(outer.width, 815);
  EXPECT_GT(outer.height, 401);
  const ui::PixelRect work = platform_.work_area();
  EXPECT_GT(work.right - work.left, 815);
  platform_.place({40, 30}, outer);
  platform_.show();
  EXPECT_TRUE(IsWindowVisible(w));
  EXPECT_NE(GetForegroundWindow(), w);
  RECT client{};
  GetClientRect(w, &client);
  EXPECT_EQ(client.right, 815);
  EXPECT_EQ(client.bottom, 401);
  EXPECT_EQ(platform_.window_corner(), (ui::PixelPoint{40, 30}));
  const ui::PixelPoint origin = platform_.client_to_screen({0, 0});
  EXPECT_GE(origin.x, 40);
  EXPECT_GE(origin.y, 30);
  EXPECT_EQ(platform_.client_to_screen({10, 5}), (ui::PixelPoint{origin.x + 10, origin.y + 5}));

  // A second start finds it; a destroyed window is found no more.
  Win32Platform second;
  EXPECT_TRUE(second.show_running_board());
  platform_.destroy_window();
  EXPECT_EQ(keyboard_window(), nullptr);
}

// An application's edit box, focused, receives what a key sends.
class EditBox {
 public:
  EditBox() {
    frame_ = CreateWindowExW(0, L"STATIC", L"receiver", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 500, 500, 300, 80,
                             nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    edit_ = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 0, 0, 280, 40, frame_, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    SetForegroundWindow(frame_);
    SetFocus(edit_);
  }
  ~EditBox() { DestroyWindow(frame_); }
  bool focused() const { return GetFocus() == edit_; }
  std::wstring text() const {
    wchar_t buffer[256] = {};
    GetWindowTextW(edit_, buffer, 256);
    return buffer;
  }
  void clear() { SetWindowTextW(edit_, L""); }

 private:
  HWND frame_ = nullptr;
  HWND edit_ = nullptr;
};

TEST_F(Keyboard, SendInputTypesTheKeysIntoTheFocusedApplication) {
  EditBox box;
  ASSERT_TRUE(pump_until([&] { return box.focused(); }));
  struct Case {
    const char* text;
    std::optional<std::string> name;
    std::wstring typed;
  } cases[] = {
      {"\u0995", std::nullopt, L"\u0995"},
      {"\u0995\u09CD\u09B7", std::nullopt, L"\u0995\u09CD\u09B7"},  // three code points
      {"\u09BE", std::nullopt, L"\u09BE"},                          // the sign alone
      {"\U0001F600", std::nullopt, L"\U0001F600"},                  // a surrogate pair
      {"", std::string("space"), L" "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    box.clear();
    platform_.send_input(build_input_records(c.text, c.name));
    EXPECT_TRUE(pump_until([&] { return box.text() == c.typed; }));
    EXPECT_EQ(box.text(), c.typed);
  }
}

struct Bgr {
  int r, g, b;
  bool operator==(const Bgr&) const = default;
};

Bgr colour(const ui::Color& c) { return {int(c.r * 255 + 0.5f), int(c.g * 255 + 0.5f), int(c.b * 255 + 0.5f)}; }

// The board drawn with GDI into a DIB: the background, a key's outline and
// face at the plan's device coordinates, the pressed face, ink in the Latin
// and the Bangla labels; and no GDI object is left behind by a paint.
TEST(GdiPainter, DrawsThePlanAtItsDeviceCoordinates) {
  OskState board = testing::built_in_board(1.0f);
  board.pressed = 0;
  const ui::PixelSize size{815, 401};
  const PaintPlan plan = paint_plan(board, size);
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = size.width;
  info.bmiHeader.biHeight = -size.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(bitmap, nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  const DWORD objects = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  for (int i = 0; i < 3; ++i) draw_plan(dc, plan);
  EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), objects);
  GdiFlush();
  const auto* px = static_cast<const std::uint8_t*>(bits);
  const auto at = [&](int x, int y) {
    const std::uint8_t* p = px + (size_t(y) * size_t(size.width) + size_t(x)) * 4;
    return Bgr{p[2], p[1], p[0]};
  };
  // Pixels inside the outline that stand off the face (the dotted circle's
  // dots are grey).
  const auto inked = [&](const ui::PixelRect& r) {
    const Bgr face = at(r.left + 2, r.top + 2);
    int n = 0;
    for (int y = r.top + 2; y < r.bottom - 2; ++y) {
      for (int x = r.left + 2; x < r.right - 2; ++x) n += std::abs(at(x, y).g - face.g) > 40;
    }
    return n;
  };
  const ui::PixelRect k{14, 32, 50, 68};  // the first consonant key, pressed
  EXPECT_EQ(at(2, 2), colour(kBackground));
  EXPECT_EQ(at(k.left, 50), colour(kKeyBorder));
  EXPECT_EQ(at(k.right - 1, 50), colour(kKeyBorder));
  EXPECT_EQ(at(32, k.top), colour(kKeyBorder));
  EXPECT_EQ(at(k.left - 1, 50), colour(kBackground));
  EXPECT_EQ(at(k.left + 2, 50), colour(kKeyPressed));
  const ui::PixelRect k1 = device_rect(board.keys[1].rect(), 1.0f);
  EXPECT_EQ(at(k1.left + 2, 50), colour(kKeyFace));
  for (size_t i = 0; i < board.keys.size(); ++i) {
    if (board.keys[i].key.label.empty()) continue;
    EXPECT_GT(inked(device_rect(board.keys[i].rect(), 1.0f)), 10) << board.keys[i].key.label;
  }
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

}  // namespace
}  // namespace kiv::osk
