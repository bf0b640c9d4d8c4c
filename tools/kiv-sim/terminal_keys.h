// What a terminal in raw mode sends, read as the keys of a keyboard: the
// printable ASCII characters, Enter, Tab, Backspace, Esc, the arrows,
// Shift+Tab, Home, End and Delete from their escape sequences, Ctrl with a
// letter, Alt with a character (an Esc before it), and Ctrl+] as kiv-sim's
// command prefix. Bytes of other characters are no key a US keyboard
// types and are dropped.
#pragma once

#include <string_view>
#include <variant>
#include <vector>

#include "tsf/src/sim/sim_keys.h"

namespace kiv::sim {

// Ctrl+]: the next byte is a command to kiv-sim.
struct CommandPrefix {};

using TerminalEvent = std::variant<tsf::sim::SimKey, CommandPrefix>;

// One read's bytes; an escape sequence arrives within one read.
std::vector<TerminalEvent> decode_terminal(std::string_view bytes);

}  // namespace kiv::sim
