// Keys as kiv-sim reads them from its command line, played as a keyboard
// would: each plain character is the key that types it on a US keyboard
// (Shift held for capitals and shifted signs); {Mod+...+Name} is one key
// with modifiers held, the name a single character or a key name ("Space",
// "F1", "Num0", "RAlt", "OEM3"). Modifiers: Shift, Ctrl, Alt, AltGr (the
// right Alt, reported with Ctrl as the system does), Win, and the locks
// Caps and Num, which are toggled on rather than held.
//
// A script mixes keys with what a mouse or the system would do, as
// lower-case braced actions: {click:row:N}, {click:item:N}, {click:tab:N},
// {click:cell:N}, {click:mic}, {end-composition} (the application ends
// it), {move-focus} (to the other document), {front:other} and
// {front:mine} (which window is in front), {wait:MS} (time passes; timers
// fire).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/src/base/result.h"
#include "tsf/src/key_mapping.h"
#include "ui/src/scene.h"

namespace kiv::tsf::sim {

struct SimKey {
  std::string token;  // as written
  uint16_t vk = 0;
  KeyboardSnapshot keyboard;  // the key itself and its modifiers down
};

// Whitespace-separated tokens; the error names the one that does not read.
core::Result<std::vector<SimKey>> parse_sim_keys(std::string_view text);

struct SimAction {
  enum class Kind { kClick, kEndComposition, kMoveFocus, kFrontOther, kFrontMine, kWait, kSaveClipboard };
  std::string token;  // as written
  Kind kind = Kind::kClick;
  ui::ClickAction click;
  uint32_t wait_ms = 0;
  std::string folder;  // of {save-clipboard:DIR}
};

using SimStep = std::variant<SimKey, SimAction>;

// An action without its braces ("click:row:2"); the error says why not.
core::Result<SimAction> parse_sim_action(std::string_view text);
// Keys and actions.
core::Result<std::vector<SimStep>> parse_sim_steps(std::string_view text);

}  // namespace kiv::tsf::sim
