/*
 * Turns the board's state into a flat list of drawing commands without drawing anything itself.
 * The background comes first, then the headers, then each key's box followed by its label, so that
 * later commands lie over earlier ones. Logical positions and sizes are scaled here, and the state
 * is only read.
 */
#include "osk/src/paint.h"

#include <algorithm>

namespace kiv::osk {

namespace {

constexpr int32_t kBanglaHeight = 21;
constexpr int32_t kLatinHeight = 13;
constexpr int32_t kHeaderHeight = 11;
constexpr int32_t kCorner = 8;
constexpr int32_t kHeaderWidth = 600;
constexpr int32_t kHeaderBand = 18;

// The height is cut to whole device pixels before it becomes a float again: 21 at 1.25 gives 26.
ui::Font font(std::string_view family, int32_t logical_height, int32_t weight, float scale) {
  return {family, weight, static_cast<float>(device_value(logical_height, scale))};
}

}  // namespace

ui::Font label_font(std::string_view label, float scale) {
  // One byte of 0x80 or above selects the Bangla font for the whole label; an empty label counts
  // as ASCII.
  const bool ascii = std::all_of(label.begin(), label.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  return ascii ? font(ui::kLatinFamily, kLatinHeight, 500, scale)
               : font(ui::kBanglaFamily, kBanglaHeight, 400, scale);
}

PaintPlan paint_plan(const OskState& state, ui::PixelSize client) {
  const float scale = state.scale;
  PaintPlan plan;
  // One background, one command per header and two per key: 5 headers and 111 keys make 228.
  plan.reserve(1 + state.headers.size() + 2 * state.keys.size());
  // The client size is already in device pixels, so it is not scaled.
  plan.push_back(FillRect{{0, 0, client.width, client.height}, kBackground});

  const ui::Font header_font = font(ui::kLatinFamily, kHeaderHeight, 600, scale);
  for (const OskHeader& header : state.headers) {
    // A fixed band, 600 logical pixels wide and 18 high, whatever the text.
    const ui::PixelRect band{header.x, header.y, ui::add_saturated(header.x, kHeaderWidth),
                             ui::add_saturated(header.y, kHeaderBand)};
    plan.push_back(DrawText{device_rect(band, scale), header.text, header_font, kHeaderText,
                            TextPlacement::kTopLeft});
  }

  const int32_t corner = device_value(kCorner, scale);
  for (size_t i = 0; i < state.keys.size(); ++i) {
    const OskPlacedKey& key = state.keys[i];
    const ui::PixelRect rect = device_rect(key.rect(), scale);
    // The pressed key is matched by its index in `keys`, so the list's order must not change while
    // a key is held.
    const bool pressed = state.pressed == i;
    plan.push_back(RoundRect{rect, corner, kKeyBorder, 1, pressed ? kKeyPressed : kKeyFace});
    plan.push_back(DrawText{rect, key.key.label, label_font(key.key.label, scale), kLabelText,
                            TextPlacement::kCentred});
  }
  return plan;
}

}  // namespace kiv::osk
