// What the pop-ups show after every event that can change it (a key, a
// click, a panel key or pick): the candidate list with its extras strip,
// the next-word suggestions while nothing is composed, or the dictation
// card (dictation_card.h). It only draws: what a click does is clicks.h's.
//
// Each function borrows the service state, copies out what the windows
// need, lets the state go and only then calls a window or another of these
// functions, which borrow it again: a window may call its click callback,
// and so the service, from inside a show. The extras record
// in the state doubles as the cache of the strip's lists, keyed by the roman
// text (or, under next-word suggestions, by the last word).
//
// UI thread only.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/src/platform/registry_mirror.h"
#include "tsf/src/service.h"

namespace kiv::tsf {

// The title of the next-word list.
inline constexpr std::string_view kNextWordTitle = "next word \u00b7 Tab";
inline constexpr size_t kMaxNextWords = 5;
// "no selection" in a shown list.
inline constexpr size_t kNoSelection = static_cast<size_t>(-1);

// The one entry point that shows the current state.
void refresh_ui(const Service& service);
void show_suggestions(const Service& service);
// Drops the next-word suggestions (a key nothing took) and starts hiding.
void dismiss_suggestions(const Service& service);

// The system's app theme: dark when AppsUseLightTheme is 0; light when it
// cannot be read.
bool system_apps_dark(const core::RegistryMirror& registry);

}  // namespace kiv::tsf
