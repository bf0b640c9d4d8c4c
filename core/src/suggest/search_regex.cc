/*
 * Compiles a pattern once into an RE2 object and answers matches from it. A pattern that is too
 * long or does not compile leaves re_ null, and so does moving from the object. Each matching
 * method tests for null first, so in these states nothing matches and no line is reported.
 */
#include "core/src/suggest/search_regex.h"

#include <re2/re2.h>

namespace kiv::core {

SearchRegex::SearchRegex(const std::string& pattern) {
  if (pattern.size() > kMaxRegexPattern) return;
  RE2::Options options;
  options.set_encoding(RE2::Options::EncodingUTF8);
  options.set_log_errors(false);
  options.set_max_mem(kSearchPatternMaxMem);
  options.set_never_nl(true);
  // (?m) lets ^ and $ match beside line feeds inside the text, which for_each_line needs to find
  // single lines.
  re_ = std::make_unique<RE2>("(?m)" + pattern, options);
  if (!re_->ok()) re_.reset();
}

SearchRegex::~SearchRegex() = default;
SearchRegex::SearchRegex(SearchRegex&&) noexcept = default;
SearchRegex& SearchRegex::operator=(SearchRegex&&) noexcept = default;

bool SearchRegex::ok() const { return re_ != nullptr; }

bool SearchRegex::matches(std::string_view word) const {
  if (!re_) return false;
  return re_->Match(re2::StringPiece(word.data(), word.size()), 0, word.size(), RE2::ANCHOR_BOTH,
                    nullptr, 0);
}

bool SearchRegex::matches_start(std::string_view word) const {
  if (!re_) return false;
  return re_->Match(re2::StringPiece(word.data(), word.size()), 0, word.size(), RE2::ANCHOR_START,
                    nullptr, 0);
}

void SearchRegex::for_each_line(std::string_view text,
                                const std::function<void(size_t, size_t)>& found) const {
  if (!re_) return;
  const re2::StringPiece whole(text.data(), text.size());
  re2::StringPiece match;
  size_t pos = 0;
  // For the lines "ab" and "cd", a match of "ab" is reported as (0, 2) and the search resumes at
  // 3, where "cd" starts.
  while (pos < text.size() && re_->Match(whole, pos, text.size(), RE2::UNANCHORED, &match, 1)) {
    const size_t begin = static_cast<size_t>(match.data() - text.data());
    const size_t end = begin + match.size();
    if (begin >= text.size()) break;  // the empty line after the last line feed
    found(begin, end);
    pos = end + 1;  // past the line feed: a match never holds one
  }
}

}  // namespace kiv::core
