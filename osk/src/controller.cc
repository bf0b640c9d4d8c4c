#include "osk/src/controller.h"

#include <optional>
#include <string>

namespace kiv::osk {

Effects ClickController::button_down(Point client) {
  {
    OskStateCell::WriteAccess state = cell_.write();
    state->pressed = key_at_point(state->keys, state->scale, client);
  }
  return {Capture{}, Invalidate{}};
}

Effects ClickController::button_up(Point client) {
  std::optional<std::vector<InputRecord>> records;
  {
    OskStateCell::WriteAccess state = cell_.write();
    const std::optional<size_t> pressed = state->pressed;
    state->pressed.reset();
    if (pressed && key_at_point(state->keys, state->scale, client) == pressed) {
      const OskKey& key = state->keys[*pressed].key;
      records = build_input_records(key.text, key.key);
    }
  }
  Effects effects{ReleaseCapture{}, Invalidate{}};
  // A key with an empty text and no known name sends nothing at all.
  if (records && !records->empty()) effects.push_back(Send{std::move(*records)});
  return effects;
}

Effects ClickController::dpi_changed(uint32_t dpi, const Rect& suggested) {
  {
    OskStateCell::WriteAccess state = cell_.write();
    state->scale = scale_from_dpi(dpi);
  }
  return {SetRect{suggested}, Invalidate{}};
}

Effects ClickController::exit_size_move() { return {Save{}}; }

Effects ClickController::close() { return {Save{}, Destroy{}}; }

Effects ClickController::destroyed() { return {Quit{}}; }

PaintPlan ClickController::paint(Size client) {
  OskStateCell::ReadAccess state = cell_.read();
  return paint_plan(*state, client);
}

}  // namespace kiv::osk
