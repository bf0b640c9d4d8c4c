/*
 * Converts candidate sets to and from JSON. The full set goes both ways, while the shorter list
 * for a candidate window is only written, from a copy of the set's fields. The two tables at the
 * end decide key names, order and which keys may be absent.
 */
#include "core/src/records/suggestions.h"

namespace kiv::core {

Result<Suggestions> read_suggestions(std::string_view text) {
  return json::read_text<Suggestions>(text);
}

std::string write_suggestions(const Suggestions& suggestions) {
  return json::write_text(suggestions);
}

std::string write_candidate_list(const Suggestions& suggestions) {
  // The values must follow the member order of CandidateList. phonetic and roman are both strings,
  // so swapping them would still compile.
  return json::write_text(CandidateList{suggestions.candidates, suggestions.phonetic,
                                        suggestions.roman, suggestions.selected_index});
}

}  // namespace kiv::core

namespace kiv::core::json {

std::span<const FieldDef<Suggestions>> RecordTable<Suggestions>::fields() {
  // In the array form the position decides, so the optional notStandard has to stay last. Its
  // lambda returns true when the key is to be left out.
  static const FieldDef<Suggestions> k[] = {
      field<&Suggestions::roman>("roman", kRequired),
      field<&Suggestions::candidates>("candidates", kRequired),
      field<&Suggestions::selected_index>("selectedIndex", kRequired),
      field<&Suggestions::phonetic>("phonetic", kRequired),
      field<&Suggestions::not_standard>("notStandard", kOptional,
                                        [](const Suggestions& s) { return s.not_standard.empty(); }),
  };
  return k;
}

std::span<const FieldDef<CandidateList>> RecordTable<CandidateList>::fields() {
  static const FieldDef<CandidateList> k[] = {
      field<&CandidateList::candidates>("candidates"),
      field<&CandidateList::phonetic>("phonetic"),
      field<&CandidateList::roman>("roman"),
      field<&CandidateList::selected_index>("selectedIndex"),
  };
  return k;
}

}  // namespace kiv::core::json
