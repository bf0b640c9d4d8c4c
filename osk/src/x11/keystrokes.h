// The keyboard records of one click as X keystrokes: what the XTest sender
// presses and releases, in order. Named keys become their X keysyms; text
// units are joined back into code points, each a Unicode keysym
// (0x1000000 + the code point) that the sender binds to a spare keycode.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "osk/src/input.h"

namespace kiv::osk {

inline constexpr uint32_t kUnicodeKeysymBase = 0x1000000;

struct Keystroke {
  uint32_t keysym = 0;
  bool press = true;
  bool operator==(const Keystroke&) const = default;
};

// Tab, space, BackSpace and Return for the virtual keys 0x09, 0x20, 0x08
// and 0x0D; none for any other.
std::optional<uint32_t> keysym_for_virtual_key(uint16_t vk);

// Whether the keysym stands for a code point and has no key of its own.
inline bool is_unicode_keysym(uint32_t keysym) { return keysym >= kUnicodeKeysymBase; }

// A surrogate pair's four records (high pressed and released, low pressed
// and released) become one code point pressed and released; a lone
// surrogate and a virtual key without a keysym are left out.
std::vector<Keystroke> plan_keystrokes(std::span<const InputRecord> records);

}  // namespace kiv::osk
