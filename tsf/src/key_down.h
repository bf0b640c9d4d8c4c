// OnKeyDown: what happens to a key the key test said the service eats.
// The steps run in the order of one list: dictation's Esc, the extras
// panel's first chance, the next-word suggestions' keys, the panel and
// strip's second chance, the Left/Right turn of the list styles, the text
// before the caret for a new word, the engine, one synchronous edit session
// writing the commit, the key's own text and the marked text, the re-send
// of a key the engine did not use, and the refresh of the pop-ups.
//
// Also commit_and_hide, which ends whatever is composed when the focus
// moves or the service is deactivated.
//
// UI thread; the state is never borrowed across an edit session, a window
// call or a re-sent key.
#pragma once

#include <cstdint>

#include "tsf/src/com.h"
#include "tsf/src/service.h"

namespace kiv::tsf {

// Writes `eaten` on success; a failed edit session for the key returns its
// HRESULT with `eaten` untouched.
HResult key_down(const Service& service, ComUnknown* context, uint16_t vk, Bool* eaten);

void commit_and_hide(const Service& service);

// Every candidate style but "guided" turns Left and Right into Up and Down
// while the list shows.
bool is_list_style(std::string_view style);

}  // namespace kiv::tsf
