#include "osk/src/controller.h"

#include <optional>
#include <string>

namespace kiv::osk {

// A message whose access the cell refuses gives no effects: it is dropped,
// and the handler that holds the state finishes its own work.

Effects ClickController::button_down(ui::PixelPoint client) {
  {
    auto state = cell_.write();
    if (!state) return {};
    (*state)->pressed = key_at_point((*state)->keys, (*state)->scale, client);
  }
  return {Capture{}, Invalidate{}};
}

Effects ClickController::button_up(ui::PixelPoint client) {
  std::optional<std::vector<InputRecord>> records;
  {
    auto state = cell_.write();
    if (!state) return {};
    OskState& s = **state;
    const std::optional<size_t> pressed = s.pressed;
    s.pressed.reset();
    if (pressed && key_at_point(s.keys, s.scale, client) == pressed) {
      const OskKey& key = s.keys[*pressed].key;
      records = build_input_records(key.text, key.key);
    }
  }
  Effects effects{ReleaseCapture{}, Invalidate{}};
  // A key with an empty text and no known name sends nothing at all.
  if (records && !records->empty()) effects.push_back(Send{std::move(*records)});
  return effects;
}

Effects ClickController::dpi_changed(uint32_t dpi, const ui::PixelRect& suggested) {
  {
    auto state = cell_.write();
    if (!state) return {};
    (*state)->scale = scale_from_dpi(dpi);
  }
  return {SetRect{suggested}, Invalidate{}};
}

Effects ClickController::exit_size_move() { return {Save{}}; }

Effects ClickController::close() { return {Save{}, Destroy{}}; }

Effects ClickController::destroyed() { return {Quit{}}; }

PaintPlan ClickController::paint(ui::PixelSize client) {
  // A paint fills the whole back buffer, so a refused one paints what the
  // empty state does: the background alone.
  const auto state = cell_.read();
  return paint_plan(state ? **state : OskState{}, client);
}

}  // namespace kiv::osk
