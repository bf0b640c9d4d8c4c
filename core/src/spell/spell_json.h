// The JSON forms of a check's issues and of a word's suggestions, as the C
// interface and kivtool hand them out (compact).
#pragma once

#include <span>
#include <string>

#include "core/src/spell/spell_checker.h"

namespace kiv::core {

// [{"start":S,"end":E,"word":W},...] with UTF-16 offsets.
std::string spell_issues_json(std::span<const SpellIssue> issues);
// {"suggestions":[...],"all":[...]}
std::string spell_suggestions_json(const SpellSuggestions& found);

}  // namespace kiv::core
