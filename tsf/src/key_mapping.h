// Keys as the framework hands them over (a virtual key and the thread's
// keyboard state) described in the engine's terms: a KeyCode with
// Modifiers. The mapping follows the US English layout whatever layout the
// system has, so the phonetic rules always see the roman letter printed on
// the key.
//
// Pure functions over a snapshot of the keyboard state; the KeyboardState
// seam takes the snapshot (GetKeyState on Windows, the simulated host's
// keys on Linux). Any thread.
#pragma once

#include <array>
#include <cstdint>

#include "core/src/keys/keys.h"

namespace kiv::tsf {

using core::KeyCode;
using core::Modifiers;

// The state of every virtual key as GetKeyboardState gives it: bit 0x80
// pressed, bit 0x01 toggled (Caps Lock, Num Lock).
struct KeyboardSnapshot {
  std::array<uint8_t, 256> keys{};

  bool down(uint16_t vk) const { return vk < 256 && (keys[vk] & 0x80) != 0; }
  bool toggled(uint16_t vk) const { return vk < 256 && (keys[vk] & 0x01) != 0; }
  void press(uint16_t vk) { keys[vk & 0xFF] |= 0x80; }
  void toggle_on(uint16_t vk) { keys[vk & 0xFF] |= 0x01; }
};

class KeyboardState {
 public:
  virtual ~KeyboardState() = default;
  // The calling thread's keyboard state, read afresh.
  virtual KeyboardSnapshot snapshot() = 0;
};

// Shift 1; AltGr 4 for the right Alt key or Ctrl with Alt (then neither
// Ctrl 2 nor Alt 8); else Ctrl 2 and Alt 8; either Windows key adds 8.
Modifiers modifier_state(const KeyboardSnapshot& keyboard);

// The KeyCode of a virtual key: the special keys, the US layout's
// characters (Shift and Caps Lock applied to letters, Shift alone to the
// other signs, keypad digits and signs whatever Shift and Num Lock are),
// Other for every other key. Ctrl and Alt change nothing.
KeyCode key_from_virtual_key(uint16_t vk, const KeyboardSnapshot& keyboard);

// Shift, Ctrl, Alt (either side), Caps Lock, the Windows keys, Num Lock and
// Scroll Lock: never eaten, never mapped.
bool is_modifier_or_lock_key(uint16_t vk);

}  // namespace kiv::tsf
