// The regular expressions of dictionary searches, on RE2, for the patterns
// the search automaton does not take (search_automaton.h): matching takes
// time linear in the text, and a pattern's compiled form is bounded in
// memory. A pattern that does not compile (or would need more memory)
// matches nothing.
//
// Patterns are anchored at both ends ("^(?:...)$") and match whole words.
// They are compiled with ^ and $ at line ends and never matching a line
// feed, so that the same pattern finds whole lines in a text of words
// joined by line feeds exactly as it matches each word on its own.
// Read-only once built: any number of threads may match at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace re2 {
class RE2;
}

namespace kiv::core {

// Memory bound of one compiled pattern, its matching automata included.
inline constexpr int64_t kSearchPatternMaxMem = int64_t{8} << 20;
// Longer patterns are not compiled (they match nothing): RE2 writes to the
// standard error, whatever its options say, about patterns far past any
// real word's, and the host's standard error is not ours to fill.
inline constexpr size_t kMaxRegexPattern = 64 * 1024;

class SearchRegex {
 public:
  // Compiles a whole-word pattern, anchors included; not ok() when it fails.
  explicit SearchRegex(const std::string& pattern);
  ~SearchRegex();
  SearchRegex(SearchRegex&&) noexcept;
  SearchRegex& operator=(SearchRegex&&) noexcept;

  bool ok() const;
  // Whether the pattern matches the whole word; always false when !ok().
  bool matches(std::string_view word) const;
  // Whether the pattern matches from the word's start on, to its end or
  // not: for patterns without the end anchor.
  bool matches_start(std::string_view word) const;
  // Calls found(begin, end) for each line of `text` that the pattern
  // matches whole, in order; `text` is lines each ended by a line feed.
  void for_each_line(std::string_view text, const std::function<void(size_t, size_t)>& found) const;

 private:
  std::unique_ptr<re2::RE2> re_;
};

}  // namespace kiv::core
