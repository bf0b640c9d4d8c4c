// The one key table: every key the engine, its hosts and its tools name.
//
// Special keys (Space, Enter, Backspace, Esc, Tab, the four arrows and
// "other") have a key code above U+10FFFF (keys.h), the name key scripts
// and kivtool write ("Space"), the Windows virtual key, the key kind of the
// C interface (KIV_KEY_* in kiv.h) and, for the keys the on-screen keyboard
// shows, its name there ("space").
//
// Typing keys are the keys of a US keyboard that type printable ASCII: the
// name the layout documents give them ("A", "1", "OEM3", "MINUS"), the
// virtual key, and the characters they type without and with Shift.
//
// The tables are constant; any thread may read them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/src/keys/keys.h"

namespace kiv::core {

struct SpecialKey {
  KeyCode code;
  std::string_view name;
  uint16_t virtual_key;       // 0 for "other"
  int32_t kind;               // the C interface's key kind
  std::string_view onscreen;  // empty: not on the on-screen keyboard
};

// In key code order, "other" last.
std::span<const SpecialKey> special_keys();
// The entry of a special key code (codes past the last as "other"), or
// nullptr for a character.
const SpecialKey* special_key_entry(KeyCode code);
const SpecialKey* special_key_named(std::string_view name);
const SpecialKey* special_key_onscreen(std::string_view onscreen_name);
const SpecialKey* special_key_of_virtual_key(uint16_t virtual_key);
// The key code of a C interface key kind and code point: kind 0 is a
// character (a code point that is not a scalar value counts as "other"),
// the special kinds their keys, any other kind "other".
KeyCode key_code_of_kind(int32_t kind, uint32_t code_point);

struct TypingKey {
  std::string_view name;
  uint16_t virtual_key;
  char normal;
  char shifted;
};

// Letters A-Z, digits 0-9, then the punctuation keys.
std::span<const TypingKey> typing_keys();
const TypingKey* typing_key_of_virtual_key(uint16_t virtual_key);

// The typing key that types `ch` and whether Shift is part of it; none for
// space, control characters and everything above U+007E.
struct KeyForChar {
  const TypingKey* key = nullptr;
  bool shifted = false;
};
std::optional<KeyForChar> key_for_char(char32_t ch);

}  // namespace kiv::core
