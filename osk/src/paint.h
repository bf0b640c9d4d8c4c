// Painting as data: the whole board as an ordered list of drawing commands
// in device pixels, which an adapter draws into a back buffer of the client
// area's size (background first, then the headers, then each key's face and
// outline before its label) and copies to the window in one go. The system
// never erases the window itself; every paint draws the whole client area,
// whatever part of it was invalidated.
//
// Text commands carry UTF-8; labels and headers are drawn on a transparent
// background, on one line, clipped to their rectangle, with "&" drawn as
// itself. Nothing here caches fonts, pens or brushes: the adapter makes what
// a paint needs and releases it at the end of that paint.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ui/src/geometry.h"
#include "osk/src/state.h"

namespace kiv::osk {

struct Color {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  bool operator==(const Color&) const = default;
};

inline constexpr Color kBackground{0xF5, 0xF4, 0xF0};
inline constexpr Color kKeyBorder{0xDD, 0xD9, 0xCF};
inline constexpr Color kKeyFace{0xFC, 0xFC, 0xFB};
inline constexpr Color kKeyPressed{0xE6, 0xE2, 0xD8};
inline constexpr Color kHeaderText{0x71, 0x71, 0x6E};
inline constexpr Color kLabelText{0x1A, 0x1A, 0x1A};

enum class FontRole { kBanglaLabel, kLatinLabel, kHeader };

// The face a role asks for: "Nirmala UI" for Bangla labels, "Segoe UI" for
// Latin labels and headers. An adapter without that face substitutes one
// that covers the same script.
std::string_view font_face(FontRole role);

struct Font {
  FontRole role = FontRole::kLatinLabel;
  // Negative, as GDI takes it: a character height (not a cell height) of
  // -height device pixels.
  int32_t height = 0;
  int32_t weight = 400;  // 400 normal, 500 medium, 600 semibold
  bool operator==(const Font&) const = default;
};

struct FillRect {
  ui::PixelRect rect;
  Color color;
  bool operator==(const FillRect&) const = default;
};

// A key: a rectangle with corner ellipses `corner` wide and high, outlined
// with a solid pen `outline_width` device pixels wide (1 at every scale)
// and filled with `face`, as GDI's RoundRect draws it within the rectangle.
struct RoundRect {
  ui::PixelRect rect;
  int32_t corner = 0;
  Color outline;
  int32_t outline_width = 1;
  Color face;
  bool operator==(const RoundRect&) const = default;
};

enum class TextPlacement {
  kTopLeft,  // a header: at the left and the top of its rectangle
  kCentred,  // a key label: centred across and down
};

// An empty text draws nothing.
struct DrawText {
  ui::PixelRect rect;
  std::string text;
  Font font;
  Color color;
  TextPlacement placement = TextPlacement::kTopLeft;
  bool operator==(const DrawText&) const = default;
};

using PaintCommand = std::variant<FillRect, RoundRect, DrawText>;
using PaintPlan = std::vector<PaintCommand>;

// The font of a key label: Latin when every byte is ASCII (an empty label
// too), Bangla otherwise.
Font label_font(std::string_view label, float scale);

// The board at the state's scale for a client area of `client` device
// pixels (from (0, 0)). With the empty state it is the background alone.
PaintPlan paint_plan(const OskState& state, ui::PixelSize client);

}  // namespace kiv::osk
