/*
 * Writes spelling issues and suggestions as JSON text through the generic record writer, which
 * takes its keys and members from the two field tables at the end.
 */
#include "core/src/spell/spell_json.h"

#include <vector>

namespace kiv::core {

std::string spell_issues_json(std::span<const SpellIssue> issues) {
  // Copied into a vector so that write_text gets an owning list of records.
  return json::write_text(std::vector<SpellIssue>(issues.begin(), issues.end()));
}

std::string spell_suggestions_json(const SpellSuggestions& found) { return json::write_text(found); }

}  // namespace kiv::core

namespace kiv::core::json {

std::span<const FieldDef<SpellIssue>> RecordTable<SpellIssue>::fields() {
  // Static, because the returned span still refers to the array after the call ends.
  static const FieldDef<SpellIssue> k[] = {
      field<&SpellIssue::start>("start"),
      field<&SpellIssue::end>("end"),
      field<&SpellIssue::word>("word"),
  };
  return k;
}

std::span<const FieldDef<SpellSuggestions>> RecordTable<SpellSuggestions>::fields() {
  static const FieldDef<SpellSuggestions> k[] = {
      field<&SpellSuggestions::suggestions>("suggestions"),
      field<&SpellSuggestions::all>("all"),
  };
  return k;
}

}  // namespace kiv::core::json
