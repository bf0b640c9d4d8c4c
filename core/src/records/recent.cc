/*
 * Reads and writes the two recent lists; neither is required, so a missing one stays empty, and
 * the array form takes emoji first, then kaomoji.
 */
#include "core/src/records/recent.h"

namespace kiv::core {

Result<Recent> read_recent(std::string_view text) { return json::read_text<Recent>(text); }

std::string write_recent(const Recent& recent) { return json::write_text(recent, json::Form::Pretty); }

}  // namespace kiv::core

namespace kiv::core::json {

std::span<const FieldDef<Recent>> RecordTable<Recent>::fields() {
  static const FieldDef<Recent> k[] = {
      field<&Recent::emoji>("emoji"),
      field<&Recent::kaomoji>("kaomoji"),
  };
  return k;
}

}  // namespace kiv::core::json
