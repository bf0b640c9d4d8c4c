#include "core/src/suggest/search_regex.h"

#include <re2/re2.h>

namespace kiv::core {

SearchRegex::SearchRegex(const std::string& pattern) {
  RE2::Options options;
  options.set_encoding(RE2::Options::EncodingUTF8);
  options.set_log_errors(false);
  options.set_max_mem(kSearchPatternMaxMem);
  re_ = std::make_unique<RE2>(pattern, options);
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

}  // namespace kiv::core
