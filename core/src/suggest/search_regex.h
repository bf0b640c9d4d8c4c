// The regular expressions of dictionary searches, on RE2: matching takes
// time linear in the word, and a pattern's compiled form is bounded in
// memory. A pattern that does not compile (or would need more memory)
// matches nothing.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace re2 {
class RE2;
}

namespace kiv::core {

// Memory bound of one compiled pattern, its matching automata included.
inline constexpr int64_t kSearchPatternMaxMem = int64_t{8} << 20;

class SearchRegex {
 public:
  // Compiles a whole pattern, anchors included; not ok() when it fails.
  explicit SearchRegex(const std::string& pattern);
  ~SearchRegex();
  SearchRegex(SearchRegex&&) noexcept;
  SearchRegex& operator=(SearchRegex&&) noexcept;

  bool ok() const;
  // Whether the pattern matches the whole word; always false when !ok().
  bool matches(std::string_view word) const;

 private:
  std::unique_ptr<re2::RE2> re_;
};

}  // namespace kiv::core
