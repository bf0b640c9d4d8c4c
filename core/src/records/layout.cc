/*
 * Reads one layout from JSON text and writes a list of layouts back as compact JSON, both driven
 * by the field tables below. The order of a table's rows fixes the order of the written members
 * and the positions of the array form.
 */
#include "core/src/records/layout.h"

namespace kiv::core {

Result<Layout> read_layout(std::string_view text) { return json::read_text<Layout>(text); }

std::string write_layouts(const std::vector<Layout>& layouts) { return json::write_text(layouts); }

}  // namespace kiv::core

namespace kiv::core::json {

std::span<const FieldDef<KeyStates>> RecordTable<KeyStates>::fields() {
  static const FieldDef<KeyStates> k[] = {
      field<&KeyStates::normal>("normal"),
      field<&KeyStates::shift>("shift"),
      field<&KeyStates::alt_gr>("altGr"),
      field<&KeyStates::shift_alt_gr>("shiftAltGr"),
  };
  return k;
}

// Text without id, name or keys is rejected. A missing version, developer or comment leaves that
// string empty, and it is still written as "".
std::span<const FieldDef<Layout>> RecordTable<Layout>::fields() {
  static const FieldDef<Layout> k[] = {
      field<&Layout::id>("id", kRequired),
      field<&Layout::name>("name", kRequired),
      field<&Layout::version>("version"),
      field<&Layout::developer>("developer"),
      field<&Layout::comment>("comment"),
      field<&Layout::keys>("keys", kRequired),
  };
  return k;
}

}  // namespace kiv::core::json
