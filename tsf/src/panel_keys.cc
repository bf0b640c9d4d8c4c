#include "tsf/src/panel_keys.h"

namespace kiv::tsf {

// The strip and the panel take no key and pick nothing yet: every key goes
// on to the candidate list and the engine, and a strip or cell click is
// dropped. The panel's navigation, its picks and the image paste replace
// these.

bool handle_panel_key(const Service&, KeyCode, Modifiers, bool) { return false; }

void pick_extra_item(const Service&, size_t, bool, bool) {}

void pick_panel_cell(const Service&, bool) {}

}  // namespace kiv::tsf
