// kiv-sim in a terminal: the terminal in raw mode, each key read handed to
// the simulated application, the screen drawn again after every key, click
// and timer, and Ctrl+] followed by one letter for what a mouse or the
// system would do. Returns when the user quits or the input ends.
//
// The main thread only; the terminal is restored however the loop ends.
#pragma once

#include <string>

#include "core/src/base/result.h"
#include "tsf/src/sim/sim_app.h"

namespace kiv::sim {

// "Kiv Keyboard in Notepad": the first line of the screen.
core::Status run_interactive(tsf::sim::SimApp& app, const std::string& title);

// The help line under the screen.
inline constexpr const char* kCommandHelp =
    "Ctrl+] then: 1-9 click a row, m microphone, e end the composition, f move focus, "
    "w another window in front, : an action (click:item:N, click:tab:N, click:cell:N), q quit";

}  // namespace kiv::sim
