// The dictation card: what the candidate window shows while a dictation
// runs or its result waits, over the window that was in front when it
// started (elsewhere it stays hidden). A running dictation shows its status
// on the one row; a result shows three rows: insert the text, insert the
// raw transcript, start a new dictation (clicks.h routes their clicks).
//
// UI thread; the state is let go before the window is called, as in
// refresh.h.
#pragma once

#include <cstddef>
#include <string_view>

#include "tsf/src/service.h"

namespace kiv::tsf {

inline constexpr std::string_view kDictationTitle = "Local dictation \u00b7 click mic to stop";
inline constexpr std::string_view kInsertRow = "Insert: ";
inline constexpr std::string_view kOriginalRow = "Original: ";
inline constexpr std::string_view kNewDictationRow = "Start new dictation";
// Characters (Unicode scalar values) of a result shown on its row.
inline constexpr size_t kCardTextLength = 60;

void show_dictation_card(const Service& service);

// The first `count` Unicode scalar values of a UTF-8 text.
std::string_view first_scalars(std::string_view text, size_t count);

}  // namespace kiv::tsf
