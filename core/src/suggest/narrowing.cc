// Narrowing dictionary searches. A search for a roman text scans its whole
// first-letter tables; once a text is a few letters long, most of those
// words cannot match, and the words that begin with a match of a shorter
// prefix's pattern are all it needs to look at.
//
// This holds when the text's pattern is the prefix's pattern followed by
// more: every whole match of it then begins with a match of the prefix's
// pattern. extends_pattern checks that on the pattern texts. The sets are
// kept for the prefixes of two to six letters, each made from the longest
// shorter one it extends, and serve those texts themselves too; results
// are the same as a scan of the whole tables.
#include "core/src/suggest/narrowing.h"

#include <algorithm>

#include "core/src/suggest/engine.h"

namespace kiv::core {
namespace {

constexpr size_t kShortPrefix = 2;
constexpr size_t kLongPrefix = 6;

bool is_ascii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

char32_t first_letter(std::string_view text) { return static_cast<unsigned char>(text[0]); }

}  // namespace

// Whether `pattern` is `base` followed by further atoms at the top level:
// no alternation outside groups, and nothing that would bind to the last
// atom of `base`. Conservative: escapes and unusual classes answer false.
bool extends_pattern(std::string_view base, std::string_view pattern) {
  if (base.empty() || !pattern.starts_with(base)) return false;
  if (pattern.size() > base.size() && std::string_view("?*+{").find(pattern[base.size()]) != std::string_view::npos) {
    return false;
  }
  int depth = 0;
  bool in_class = false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '\\') return false;
    if (in_class) {
      if (c == ']') in_class = false;
    } else if (c == '[') {
      if (i + 1 < pattern.size() && (pattern[i + 1] == ']' || pattern[i + 1] == '^')) return false;
      in_class = true;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (c == '|' && depth == 0) {
      return false;
    }
    if (i + 1 == base.size() && (depth != 0 || in_class)) return false;
  }
  return depth == 0 && !in_class;
}

const Narrowing& Engine::narrowing_of(std::string_view anchor, Narrowing& slot) {
  {
    std::lock_guard lock(cache_mutex_);
    if (auto hit = caches_.narrowings.find(anchor)) return slot = std::move(*hit);
  }
  Narrowing made{search_pattern(anchor), nullptr};
  auto indexes = std::make_shared<std::vector<uint32_t>>();
  // Word by word: most words of a short prefix's tables match, and one
  // search per word costs less than one per match in the joined text.
  const SearchRegex prefix("^(?:" + made.pattern + ")");
  if (prefix.ok()) {
    const auto keep = [&](uint32_t index, std::string_view word) {
      if (prefix.matches_start(word)) indexes->push_back(index);
    };
    Narrowing shorter;
    bool narrowed = false;
    for (size_t length = anchor.size() - 1; length >= kShortPrefix && !narrowed; --length) {
      if (extends_pattern(narrowing_of(anchor.substr(0, length), shorter).pattern, made.pattern)) {
        scan_->for_each_word_among(*shorter.indexes, keep);
        narrowed = true;
      }
    }
    if (!narrowed) {
      for (std::string_view name : first_letter_tables(first_letter(anchor))) {
        scan_->for_each_word(name, keep);
      }
    }
  }
  made.indexes = std::move(indexes);
  std::lock_guard lock(cache_mutex_);
  caches_.narrowings.put(std::string(anchor), made);
  return slot = std::move(made);
}

std::shared_ptr<const std::vector<uint32_t>> Engine::narrowed_words(std::string_view roman,
                                                                    const std::string& pattern) {
  for (size_t length = std::min(roman.size(), kLongPrefix); length >= kShortPrefix; --length) {
    if (!is_ascii(roman.substr(0, length))) continue;
    Narrowing narrowing;
    if (extends_pattern(narrowing_of(roman.substr(0, length), narrowing).pattern, pattern)) {
      return narrowing.indexes;
    }
  }
  return nullptr;
}

}  // namespace kiv::core
