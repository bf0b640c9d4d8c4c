#include "core/src/records/suggestions.h"

#include "core/src/base/c_string.h"

namespace kiv::core {

Result<Suggestions> read_suggestions(std::string_view text) {
  return json::read_text<Suggestions>(text);
}

std::string write_suggestions(const Suggestions& suggestions) {
  return json::write_text(suggestions);
}

char* suggestions_json(const Suggestions& suggestions) {
  return into_c_string(write_suggestions(suggestions));
}

}  // namespace kiv::core

namespace kiv::core::json {

std::span<const FieldDef<Suggestions>> RecordTable<Suggestions>::fields() {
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

}  // namespace kiv::core::json
