// Painting as data: the whole board as an ordered list of drawing commands
// in device pixels, in ui's vocabulary (pixel rectangles, colours, fonts),
// which each window's painter draws into a back buffer of the client
// area's size (background first, then the headers, then each key's face and
// outline before its label) and copies to the window in one go: ui's
// renderer on Linux (ui_painter.h), GDI on Windows (win32/gdi_painter.h).
// The system never erases the window itself; every paint draws the whole
// client area, whatever part of it was invalidated.
//
// Text commands carry UTF-8; labels and headers are drawn on a transparent
// background, on one line, clipped to their rectangle, with "&" drawn as
// itself. Nothing here caches fonts, pens or brushes: a painter makes what
// a paint needs and releases it at the end of that paint.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "osk/src/state.h"
#include "ui/src/geometry.h"
#include "ui/src/text_engine.h"

namespace kiv::osk {

inline constexpr ui::Color kBackground = ui::rgb_hex(0xF5F4F0);
inline constexpr ui::Color kKeyBorder = ui::rgb_hex(0xDDD9CF);
inline constexpr ui::Color kKeyFace = ui::rgb_hex(0xFCFCFB);
inline constexpr ui::Color kKeyPressed = ui::rgb_hex(0xE6E2D8);
inline constexpr ui::Color kHeaderText = ui::rgb_hex(0x71716E);
inline constexpr ui::Color kLabelText = ui::rgb_hex(0x1A1A1A);

struct FillRect {
  ui::PixelRect rect;
  ui::Color color;
  bool operator==(const FillRect&) const = default;
};

// A key: a rectangle with corner ellipses `corner` wide and high, outlined
// with a solid pen `outline_width` device pixels wide (1 at every scale)
// and filled with `face`, as GDI's RoundRect draws it within the rectangle.
struct RoundRect {
  ui::PixelRect rect;
  int32_t corner = 0;
  ui::Color outline;
  int32_t outline_width = 1;
  ui::Color face;
  bool operator==(const RoundRect&) const = default;
};

enum class TextPlacement {
  kTopLeft,  // a header: at the left and the top of its rectangle
  kCentred,  // a key label: centred across and down
};

// An empty text draws nothing. The font's size is its character height in
// device pixels (GDI's negative height), its family a Windows face:
// ui::kBanglaFamily or ui::kLatinFamily.
struct DrawText {
  ui::PixelRect rect;
  std::string text;
  ui::Font font;
  ui::Color color;
  TextPlacement placement = TextPlacement::kTopLeft;
  bool operator==(const DrawText&) const = default;
};

using PaintCommand = std::variant<FillRect, RoundRect, DrawText>;
using PaintPlan = std::vector<PaintCommand>;

// The font of a key label: "Segoe UI" of weight 500 when every byte is
// ASCII (an empty label too), "Nirmala UI" of weight 400 otherwise.
ui::Font label_font(std::string_view label, float scale);

// The board at the state's scale for a client area of `client` device
// pixels (from (0, 0)). With the empty state it is the background alone.
PaintPlan paint_plan(const OskState& state, ui::PixelSize client);

}  // namespace kiv::osk
