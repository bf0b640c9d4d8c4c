#include "tsf/src/key_mapping.h"

#include "tsf/src/virtual_keys.h"

namespace kiv::tsf {

Modifiers modifier_state(const KeyboardSnapshot& keyboard) {
  Modifiers result = keyboard.down(vk::kShift) ? core::kShift : 0;
  if (keyboard.down(vk::kRMenu) || (keyboard.down(vk::kControl) && keyboard.down(vk::kMenu))) {
    result |= core::kAltGr;
  } else {
    if (keyboard.down(vk::kControl)) result |= core::kCtrl;
    if (keyboard.down(vk::kMenu)) result |= core::kAltOrWin;
  }
  if (keyboard.down(vk::kLWin) || keyboard.down(vk::kRWin)) result |= core::kAltOrWin;
  return result;
}

KeyCode key_from_virtual_key(uint16_t vk, const KeyboardSnapshot& keyboard) {
  const VirtualKey* key = find_virtual_key(vk);
  if (key == nullptr) return core::kKeyOther;
  if (core::is_special_key(key->normal)) return key->normal;
  bool shift = keyboard.down(vk::kShift) || keyboard.down(vk::kLShift) ||
               keyboard.down(vk::kRShift);
  if (key->letter && keyboard.toggled(vk::kCapital)) shift = !shift;
  return shift ? key->shifted : key->normal;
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
