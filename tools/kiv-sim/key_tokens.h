// Keys as kiv-sim reads them from its command line, played as a keyboard
// would: each plain character is the key that types it on a US keyboard
// (Shift held for capitals and shifted signs); {Mod+...+Name} is one key
// with modifiers held, the name a single character or a key name ("Space",
// "F1", "Num0", "RAlt", "OEM3"). Modifiers: Shift, Ctrl, Alt, AltGr (the
// right Alt, reported with Ctrl as the system does), Win, and the locks
// Caps and Num, which are toggled on rather than held.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/src/base/result.h"
#include "tsf/src/key_mapping.h"

namespace kiv::sim {

struct SimKey {
  std::string token;  // as written
  uint16_t vk = 0;
  tsf::KeyboardSnapshot keyboard;  // the key itself and its modifiers down
};

// Whitespace-separated tokens; the error names the one that does not read.
core::Result<std::vector<SimKey>> parse_sim_keys(std::string_view text);

}  // namespace kiv::sim
