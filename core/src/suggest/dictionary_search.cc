#include "core/src/suggest/dictionary_search.h"

#include <algorithm>

namespace kiv::core {

CompiledSearch::CompiledSearch(std::string pattern)
    : pattern_(std::move(pattern)), automaton_(SearchAutomaton::compile(pattern_)) {
  if (!automaton_) regex_.emplace("^(?:" + pattern_ + ")$");
}

bool CompiledSearch::matches(std::string_view word) const {
  return automaton_ ? automaton_->matches(word) : regex_->matches(word);
}

std::vector<std::uint32_t> CompiledSearch::search(const Dictionary& dictionary,
                                                  std::span<const std::string_view> tables,
                                                  SearchAutomaton::Reach reach) const {
  std::vector<TableRange> ranges;
  for (std::string_view name : tables) ranges.push_back(dictionary.table(name));
  std::vector<std::uint32_t> found;
  if (!automaton_) {
    std::optional<SearchRegex> longer;
    if (reach == SearchAutomaton::Reach::kLonger) longer.emplace("^(?:" + pattern_ + ").+$");
    const SearchRegex& regex = longer ? *longer : *regex_;
    for (const TableRange& r : ranges) {
      for (std::uint32_t i = r.first; i < r.first + r.count; ++i) {
        if (regex.matches(dictionary.word(i))) found.push_back(i);
      }
    }
    return found;
  }
  // A pattern that matches the empty text begins every word: all of them
  // go on past it, and the walk would visit the whole tree.
  if (reach == SearchAutomaton::Reach::kLonger && automaton_->matches("")) {
    for (const TableRange& r : ranges) {
      for (std::uint32_t i = r.first; i < r.first + r.count; ++i) {
        if (!dictionary.word(i).empty()) found.push_back(i);
      }
    }
    return found;
  }
  // Tree order is text order: sort what the walk finds by table, then by
  // index. A word of a table outside the row is not wanted.
  std::vector<std::uint64_t> keyed;
  automaton_->for_each_match(dictionary.tree(), reach, [&](std::uint32_t index) {
    for (std::size_t t = 0; t < ranges.size(); ++t) {
      if (index >= ranges[t].first && index - ranges[t].first < ranges[t].count) {
        keyed.push_back(std::uint64_t(t) << 32 | index);
        return;
      }
    }
  });
  std::sort(keyed.begin(), keyed.end());
  found.reserve(keyed.size());
  for (std::uint64_t k : keyed) found.push_back(std::uint32_t(k));
  return found;
}

}  // namespace kiv::core
