/*
 * Reads spell check options with the generic JSON record reader, which is driven by the field
 * table at the end; the second reader turns a failure into default options.
 */
#include "core/src/records/spell_options.h"

namespace kiv::core {

Result<SpellOptions> read_spell_options(std::string_view text) {
  return json::read_text<SpellOptions>(text);
}

SpellOptions read_spell_options_or_default(std::string_view text) {
  return read_spell_options(text).value_or(SpellOptions{});
}

}  // namespace kiv::core

namespace kiv::core::json {

// The order here is also the order of the array form.
std::span<const FieldDef<SpellOptions>> RecordTable<SpellOptions>::fields() {
  static const FieldDef<SpellOptions> k[] = {
      field<&SpellOptions::ignore_single>("ignoreSingle"),
      field<&SpellOptions::ignore_numbers>("ignoreNumbers"),
      field<&SpellOptions::ignore_assamese>("ignoreAssamese"),
      field<&SpellOptions::ignore_ancient>("ignoreAncient"),
  };
  return k;
}

}  // namespace kiv::core::json
