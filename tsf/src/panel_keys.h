// The keys and picks of the extras strip and the extras panel, where the
// key-down path and the window clicks hand them: the strip's and panel's
// own keys first (handle_panel_key), a strip item, a panel cell.
//
// UI thread; the state is let go before every call out, as in refresh.h.
#pragma once

#include <cstddef>

#include "tsf/src/key_mapping.h"
#include "tsf/src/service.h"

namespace kiv::tsf {

// True when the strip or the open panel used the key; `list_style` is set
// for every candidate style but "guided".
bool handle_panel_key(const Service& service, KeyCode code, Modifiers modifiers, bool list_style);
// Picks item `index` of the strip, with a space after a picked text when
// asked.
void pick_extra_item(const Service& service, size_t index, bool append_space, bool synchronous);
// Picks the selected cell of the open tab.
void pick_panel_cell(const Service& service, bool synchronous);

}  // namespace kiv::tsf
