// Keys written as text, for key scripts and the command-line host: a token
// is either {Name} or {Mod+...+Name} (Name a special key of the key table or
// one character: Space, Enter, Backspace (or BS), Esc, Tab, Up, Down, Left,
// Right, Other; Mod one of Shift, Ctrl, AltGr, Alt, Win), or plain
// characters, each one key. An ASCII capital letter carries Shift, as a
// keyboard gives it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/src/base/result.h"
#include "core/src/keys/keys.h"

namespace kiv::core {

struct KeyPress {
  KeyCode code = 0;
  Modifiers modifiers = 0;

  bool operator==(const KeyPress&) const = default;
};

// Tokens separated by spaces. The error names the token that does not read.
Result<std::vector<KeyPress>> parse_keys(std::string_view text);
// The token that parse_keys reads back as this key.
std::string key_text(const KeyPress& key);

}  // namespace kiv::core
