// What a click on the pop-ups does, dispatched by the click's tag as
// key_down.h dispatches a key: the microphone starts or stops dictation; a
// row answers the dictation card, picks a next-word suggestion or chooses a
// candidate; a strip item, a panel tab or a panel cell is picked (as
// panel_keys.h picks them for the keys). The windows reach it through the
// module's hooks (click_callback in service.h), so that the refresh, which
// hands the windows that callback, only draws. Also the pick of a next-word
// suggestion, which a key makes as a click does.
//
// UI thread; the state is let go before every call out, as in refresh.h.
#pragma once

#include <cstddef>

#include "tsf/src/service.h"
#include "ui/src/scene.h"

namespace kiv::tsf {

void handle_window_click(const Service& service, const ui::ClickAction& action);

// Inserts suggestion `index` and a space; `synchronous` for a key press.
void pick_suggestion(const Service& service, size_t index, bool synchronous);

}  // namespace kiv::tsf
