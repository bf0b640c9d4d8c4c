// What the spell checker takes from the suggestion engine: the built-in
// dictionary, the suffix map and the engine's standard spellings. The
// checker holds the engine for the life of the process and calls it from
// any thread, so an implementation must be safe to read concurrently.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/src/base/result.h"
#include "core/src/langdata/dictionary.h"
#include "core/src/text/spelling_fixes.h"
#include "core/src/text/suffix_map.h"

namespace kiv::core {

class SpellEngine {
 public:
  virtual ~SpellEngine() = default;
  virtual const Dictionary& dictionary() const = 0;
  virtual const SuffixMap& suffix_map() const = 0;
  // The standard spelling of a nukta-normalised word that is listed as a
  // wrong spelling (alone or as the stem before a suffix), or none.
  virtual std::optional<std::string> fix_spelling(std::string_view word) const = 0;
};

// A SpellEngine of plain values, for hosts and tests without a suggestion
// engine. Immutable after construction.
class FixedSpellEngine final : public SpellEngine {
 public:
  FixedSpellEngine(Dictionary dictionary, SuffixMap suffixes, const std::vector<SpellingFix>& fixes);

  const Dictionary& dictionary() const override { return dictionary_; }
  const SuffixMap& suffix_map() const override { return suffixes_; }
  std::optional<std::string> fix_spelling(std::string_view word) const override;

 private:
  bool in_table(std::string_view word) const;

  Dictionary dictionary_;
  SuffixMap suffixes_;
  SpellingFixes fixes_;
};

}  // namespace kiv::core
