// A search pattern as an automaton over Unicode scalar values, so that a
// dictionary search walks the word tree letter by letter (visiting only
// the words that begin like a match) instead of compiling a regular
// expression and running it over every word of its tables.
//
// It takes what the search rules write: literal characters, groups,
// alternation, classes of single characters and the optional mark '?'.
// For such a pattern its matches are exactly the words that SearchRegex
// matches with "^(?:" + pattern + ")$"; anything else (other operators,
// escapes, text that is not UTF-8, a pattern longer than kMaxAutomatonPattern)
// gets no automaton, and the caller falls back to SearchRegex.
//
// Read-only once compiled; any number of threads may match at once.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "core/src/langdata/word_tree.h"

namespace kiv::core {

// Longer patterns go to the regular-expression engine, whose memory bound
// decides whether they compile at all.
inline constexpr std::size_t kMaxAutomatonPattern = 16 * 1024;

class SearchAutomaton {
 public:
  // None when the pattern uses anything beyond the forms above.
  static std::optional<SearchAutomaton> compile(std::string_view pattern);

  // Whether the pattern matches the whole word.
  bool matches(std::string_view word) const;

  enum class Reach {
    kWhole,   // the words the pattern matches whole
    kLonger,  // the words that begin with a match and go on past it
  };
  // Calls found(index) with the dictionary index of every word of the tree
  // that the pattern reaches, in the tree's order.
  void for_each_match(const WordTree& tree, Reach reach,
                      const std::function<void(std::uint32_t)>& found) const;

  struct State {
    enum Kind : std::uint8_t { kLetter, kClass, kSplit, kEmpty, kMatch };
    Kind kind = kEmpty;
    char32_t letter = 0;             // kLetter
    std::uint32_t class_at = 0;      // kClass: classes_[class_at, class_at + class_size)
    std::uint32_t class_size = 0;
    std::uint32_t out = 0;           // the next state; kSplit also has out1
    std::uint32_t out1 = 0;
  };

 private:
  class Run;
  SearchAutomaton() = default;
  bool takes(const State& s, char32_t c) const;

  std::vector<State> states_;
  std::vector<char32_t> classes_;
  std::uint32_t start_ = 0;
};

}  // namespace kiv::core
