// The JSON forms of a check's issues and of a word's suggestions, as the C
// interface and kivtool hand them out (compact), written by field tables.
#pragma once

#include <span>
#include <string>

#include "core/src/base/json_fields.h"
#include "core/src/spell/spell_checker.h"

namespace kiv::core {

// [{"start":S,"end":E,"word":W},...] with UTF-16 offsets.
std::string spell_issues_json(std::span<const SpellIssue> issues);
// {"suggestions":[...],"all":[...]}
std::string spell_suggestions_json(const SpellSuggestions& found);

}  // namespace kiv::core

namespace kiv::core::json {

template <>
struct RecordTable<SpellIssue> {
  static constexpr std::string_view kName = "SpellIssue";
  static constexpr bool kStrictArray = false;
  static std::span<const FieldDef<SpellIssue>> fields();
};

template <>
struct RecordTable<SpellSuggestions> {
  static constexpr std::string_view kName = "SpellSuggestions";
  static constexpr bool kStrictArray = false;
  static std::span<const FieldDef<SpellSuggestions>> fields();
};

}  // namespace kiv::core::json
