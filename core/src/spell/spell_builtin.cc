#include "core/src/spell/spell_builtin.h"

#include "core/src/base/builtin.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace kiv::core {

namespace embedded {
std::span<const std::uint8_t> spell_suffix_json();
std::span<const std::uint8_t> spell_fixes_tsv();
}  // namespace embedded

namespace {

std::string_view text_of(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

std::shared_ptr<const SpellEngine> builtin_spell_engine_with(Dictionary dictionary) {
  SuffixMap suffixes =
      builtin_or_fault("suffix map", read_suffix_map(text_of(embedded::spell_suffix_json())));
  return std::make_shared<FixedSpellEngine>(
      std::move(dictionary), std::move(suffixes),
      parse_spelling_fixes(text_of(embedded::spell_fixes_tsv())));
}

std::shared_ptr<const SpellEngine> builtin_spell_engine() {
  static const std::shared_ptr<const SpellEngine> engine =
      builtin_spell_engine_with(builtin_or_fault("dictionary", Dictionary::builtin()));
  return engine;
}

}  // namespace kiv::core
