/*
 * Turns a key and a keyboard snapshot into a code and modifiers, worked out separately with no
 * shared state. The code comes from the first of three tables that knows the key.
 */
#include "tsf/src/key_mapping.h"

#include "core/src/keys/key_table.h"
#include "tsf/src/virtual_keys.h"

namespace kiv::tsf {

Modifiers modifier_state(const KeyboardSnapshot& keyboard) {
  Modifiers result = keyboard.down(vk::kShift) ? core::kShift : 0;
  // Right Alt can arrive with Ctrl and Alt also down, so AltGr is settled first: all three held
  // give 4, not 2 + 8.
  if (keyboard.down(vk::kRMenu) || (keyboard.down(vk::kControl) && keyboard.down(vk::kMenu))) {
    result |= core::kAltGr;
  } else {
    if (keyboard.down(vk::kControl)) result |= core::kCtrl;
    if (keyboard.down(vk::kMenu)) result |= core::kAltOrWin;
  }
  // Stands outside the AltGr choice, so AltGr with a Windows key gives 4 + 8 = 12.
  if (keyboard.down(vk::kLWin) || keyboard.down(vk::kRWin)) result |= core::kAltOrWin;
  return result;
}

KeyCode key_from_virtual_key(uint16_t vk, const KeyboardSnapshot& keyboard) {
  if (vk == 0) return core::kKeyOther;
  if (const core::SpecialKey* special = core::special_key_of_virtual_key(vk)) {
    return special->code;
  }
  // The sided Shift keys count here but not in modifier_state: right Shift alone gives 'A' with
  // modifiers 0.
  const bool shift =
      keyboard.down(vk::kShift) || keyboard.down(vk::kLShift) || keyboard.down(vk::kRShift);
  if (const core::TypingKey* key = core::typing_key_of_virtual_key(vk)) {
    const bool letter = key->normal >= 'a' && key->normal <= 'z';
    // Caps Lock inverts Shift for letters, so both together give 'a'.
    const bool shifted = letter && keyboard.toggled(vk::kCapital) ? !shift : shift;
    return static_cast<KeyCode>(shifted ? key->shifted : key->normal);
  }
  if (const VirtualKey* other = other_virtual_key(vk))
    return shift ? other->shifted : other->normal;
  return core::kKeyOther;
}

bool is_modifier_or_lock_key(uint16_t vk) {
  switch (vk) {
    case vk::kShift:
    case vk::kControl:
    case vk::kMenu:
    case vk::kCapital:
    case vk::kLWin:
    case vk::kRWin:
    case vk::kNumLock:
    case vk::kScroll:
      return true;
    default:
      return vk >= vk::kLShift && vk <= vk::kRMenu;
  }
}

}  // namespace kiv::tsf
