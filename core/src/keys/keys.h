// Keys as the text service hands them to a typing session: a Unicode scalar
// value for a character key, or a special key above U+10FFFF; modifiers as
// bit flags.
#pragma once

#include <cstdint>

namespace kiv::core {

using KeyCode = uint32_t;

inline constexpr KeyCode kKeySpace = 0x110000;
inline constexpr KeyCode kKeyEnter = 0x110001;
inline constexpr KeyCode kKeyBackspace = 0x110002;
inline constexpr KeyCode kKeyEsc = 0x110003;
inline constexpr KeyCode kKeyTab = 0x110004;
inline constexpr KeyCode kKeyUp = 0x110005;
inline constexpr KeyCode kKeyDown = 0x110006;
inline constexpr KeyCode kKeyLeft = 0x110007;
inline constexpr KeyCode kKeyRight = 0x110008;
// Any key without a meaning here; every value above it behaves the same.
inline constexpr KeyCode kKeyOther = 0x110009;

// Every value from U+110000 up is a special key.
inline constexpr bool is_special_key(KeyCode code) { return code >= kKeySpace; }
// The special key a code stands for, values past the last one as Other.
inline constexpr KeyCode special_key(KeyCode code) { return code > kKeyOther ? kKeyOther : code; }

using Modifiers = uint32_t;

inline constexpr Modifiers kShift = 1;
inline constexpr Modifiers kCtrl = 2;
inline constexpr Modifiers kAltGr = 4;
inline constexpr Modifiers kAltOrWin = 8;

// Phonetic typing reads any of Ctrl, AltGr and Alt as a chord; fixed layouts
// only Ctrl and Alt, because AltGr selects a layout plane there.
inline constexpr Modifiers kPhoneticChord = kCtrl | kAltGr | kAltOrWin;
inline constexpr Modifiers kFixedChord = kCtrl | kAltOrWin;

}  // namespace kiv::core
