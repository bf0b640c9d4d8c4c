/*
 * Builds spelling engines that pair the built-in suffixes and spelling fixes with either a given
 * dictionary or the built-in one.
 */
#include "core/src/spell/spell_builtin.h"

#include "core/src/base/builtin.h"
#include "core/src/langdata/builtin/builtin_data.h"

namespace kiv::core {

std::shared_ptr<const SpellEngine> builtin_spell_engine_with(Dictionary dictionary) {
  SuffixMap suffixes =
      builtin_or_fault("suffix map", read_suffix_map(builtin_suffix_document()));
  return std::make_shared<FixedSpellEngine>(
      std::move(dictionary), std::move(suffixes),
      parse_spelling_fixes(builtin_spelling_fixes_document()));
}

std::shared_ptr<const SpellEngine> builtin_spell_engine() {
  // Initialised once even when first calls race, so every caller shares one engine.
  static const std::shared_ptr<const SpellEngine> engine =
      builtin_spell_engine_with(builtin_or_fault("dictionary", Dictionary::builtin()));
  return engine;
}

}  // namespace kiv::core
