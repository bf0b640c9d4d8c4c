#include "core/src/spell/spell_builtin.h"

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

Result<std::shared_ptr<const SpellEngine>> builtin_spell_engine_with(Dictionary dictionary) {
  auto suffixes = read_suffix_map(text_of(embedded::spell_suffix_json()));
  if (!suffixes) return suffixes.take_error();
  return std::shared_ptr<const SpellEngine>(std::make_shared<FixedSpellEngine>(
      std::move(dictionary), std::move(*suffixes),
      parse_spelling_fixes(text_of(embedded::spell_fixes_tsv()))));
}

Result<std::shared_ptr<const SpellEngine>> builtin_spell_engine() {
  static const Result<std::shared_ptr<const SpellEngine>> engine =
      []() -> Result<std::shared_ptr<const SpellEngine>> {
    auto dictionary = Dictionary::builtin();
    if (!dictionary) return dictionary.take_error();
    return builtin_spell_engine_with(std::move(*dictionary));
  }();
  return engine;
}

}  // namespace kiv::core
