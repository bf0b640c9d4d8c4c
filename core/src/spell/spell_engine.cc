/*
 * Looks up corrections for listed misspellings. fix_spelling hands in_table to the fixes as their
 * test of whether a candidate is a dictionary word.
 */
#include "core/src/spell/spell_engine.h"

#include <utility>

#include "core/src/base/utf.h"

namespace kiv::core {

// The suffixes parameter has been moved from, so fixes_ reads the member, which must be declared
// before it.
FixedSpellEngine::FixedSpellEngine(Dictionary dictionary, SuffixMap suffixes,
                                   const std::vector<SpellingFix>& fixes)
    : dictionary_(std::move(dictionary)),
      suffixes_(std::move(suffixes)),
      fixes_(fixes, bangla_suffixes(suffixes_)) {}

bool FixedSpellEngine::in_table(std::string_view word) const {
  size_t pos = 0;
  const auto table = bangla_letter_roman(decode_utf8(word, pos));
  if (!table) return false;
  const TableRange range = dictionary_.table(*table);
  // A linear scan of the first letter's table.
  for (std::uint32_t i = range.first; i < range.first + range.count; ++i) {
    if (dictionary_.word(i) == word) return true;
  }
  return false;
}

std::optional<std::string> FixedSpellEngine::fix_spelling(std::string_view word) const {
  return fixes_.fix(word, [this](std::string_view candidate) { return in_table(candidate); });
}

}  // namespace kiv::core
