// The window state of the on-screen keyboard and the cell that guards it.
//
// Used on the UI thread only. The composition root (osk_main) owns the cell;
// the adapter's window procedure reaches it through the click controller.
// Every access is given back before the code that took it returns, and none
// is held across a call that can deliver a message to the window procedure,
// so a re-entered handler never meets a state that an outer one holds. The
// cell is the UI state guard (ui/src/state_guard.h): an access it refuses
// yields nothing, and the handler that asked drops its message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "osk/src/board.h"
#include "ui/src/geometry.h"
#include "ui/src/state_guard.h"

namespace kiv::osk {

struct OskState {
  std::optional<size_t> pressed;  // index into keys of the key held down
  std::vector<OskPlacedKey> keys;
  std::vector<OskHeader> headers;
  int32_t client_width = 0;   // logical pixels
  int32_t client_height = 0;  // logical pixels
  // Device pixels per logical pixel. The cell's empty value has 0.0, so a
  // stray message before the board is installed paints and hits nothing.
  float scale = 0.0f;
};

// A logical value (a pixel at 96 dots per inch) in device pixels: v times
// `scale` in single precision, truncated toward zero, saturated at the
// 32-bit limits, NaN as 0, so no key width or display scale can make a cast
// undefined. 815 at 1.5 gives 1222, 11 at 1.25 gives 13.
inline int32_t device_value(int32_t v, float scale) {
  const float product = static_cast<float>(v) * scale;
  return ui::saturate_i32(product);
}

// All four edges as device values.
inline ui::PixelRect device_rect(const ui::PixelRect& logical, float scale) {
  return {device_value(logical.left, scale), device_value(logical.top, scale),
          device_value(logical.right, scale), device_value(logical.bottom, scale)};
}

// Device pixels per logical pixel for a dots-per-inch value: 96 gives 1.0,
// 120 gives 1.25, 144 gives 1.5. No limit is applied.
inline float scale_from_dpi(uint32_t dpi) { return static_cast<float>(dpi) / 96.0f; }

// Alive from its creation, holding the empty value; after clear() (at the
// end of the UI thread) every access is refused.
class OskStateCell : public ui::StateGuard<OskState> {
 public:
  OskStateCell() : StateGuard(OskState{}) {}
};

}  // namespace kiv::osk
