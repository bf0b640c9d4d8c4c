// Dictionary searches: the words of a first-letter row's tables that a
// roman text's search pattern matches, in the order a scan of those tables
// meets them (the tables in row order, each in dictionary order). The
// pattern's automaton walks the dictionary's word tree; a pattern without
// one is matched word by word with its regular expression. Any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/src/langdata/dictionary.h"
#include "core/src/suggest/search_automaton.h"
#include "core/src/suggest/search_regex.h"

namespace kiv::core {

// A search pattern ready to match: its automaton where the pattern allows
// one, else its regular expression "^(?:pattern)$".
class CompiledSearch {
 public:
  explicit CompiledSearch(std::string pattern);

  const std::string& pattern() const { return pattern_; }
  // Whether the pattern matches the whole word.
  bool matches(std::string_view word) const;
  // The dictionary indexes of the words in `tables` that the pattern
  // reaches, in scan order.
  std::vector<std::uint32_t> search(const Dictionary& dictionary,
                                    std::span<const std::string_view> tables,
                                    SearchAutomaton::Reach reach) const;

 private:
  std::string pattern_;
  std::optional<SearchAutomaton> automaton_;
  std::optional<SearchRegex> regex_;  // only without an automaton
};

}  // namespace kiv::core
