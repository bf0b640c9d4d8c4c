// The spell checker screen's commands: `spell_check`, `spell_suggest`,
// `spell_words`, `spell_add` and `spell_remove`. Tasks: several may run at
// once on the task runtime's threads.
//
// They share AppState's one spell checker, built by the first of them from
// the companion engine's dictionary with the user's words of
// spelling-words.json; the others wait for it. The checker guards its
// words itself and saves the file after each change, so the file is only
// read at that set-up: changes another program makes to it later are not
// seen. Arguments are handed on as received; the checker normalises words.
#pragma once

#include "app/src/commands/command_bodies.h"
#include "core/src/spell/spell_checker.h"

namespace kiv::app {

inline constexpr const char* kSpellingWordsFile = "spelling-words.json";

// AppState's checker, set up on first use.
core::SpellChecker& app_speller(AppState& state);

// With the four skip options of the stored settings, read on every call.
Reply spell_check(CommandContext& ctx);
Reply spell_suggest(CommandContext& ctx);
Reply spell_words(CommandContext& ctx);
// Both answer the words after the change, or the system's text when the
// file could not be saved; the change then stays in memory and the next
// save writes it.
Reply spell_add(CommandContext& ctx);
Reply spell_remove(CommandContext& ctx);

void add_spell_commands(CommandBodies& bodies);

}  // namespace kiv::app
