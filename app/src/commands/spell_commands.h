// The spell checker screen's commands: `spell_check`, `spell_suggest`,
// `spell_words`, `spell_add` and `spell_remove`. Tasks: several may run at
// once on the task runtime's threads.
//
// They share AppState's one spell checker, built by the first of them from
// the companion engine's dictionary with the user's words of
// spelling-words.json; the others wait for it. The checker guards its
// words itself and makes each change to the file as it stands then, under
// the data folder's lock, so another program's words are never lost;
// `spell_check` and `spell_words` first take in what the file holds now.
// Arguments are handed on as received; the checker normalises words.
#pragma once

#include <array>

#include "app/src/commands/command.h"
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

// The family's commands: the page's name, how it runs, the body.
inline constexpr std::array kSpellCommands{
    Command{"spell_check", Runs::kTask, &spell_check},
    Command{"spell_suggest", Runs::kTask, &spell_suggest},
    Command{"spell_words", Runs::kTask, &spell_words},
    Command{"spell_add", Runs::kTask, &spell_add},
    Command{"spell_remove", Runs::kTask, &spell_remove},
};

}  // namespace kiv::app
