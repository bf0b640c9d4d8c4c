// The dictionary's tables laid out for one-pass searches: each table's words
// joined by line feeds, so that one run of a compiled pattern over the text
// finds every whole word it matches, where a run per word would cost tens
// of thousands of calls into the regular-expression engine per keystroke.
//
// A table's text is built on its first search and never changes; any number
// of threads may search at once. Owned by the engine.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/src/langdata/dictionary.h"
#include "core/src/suggest/search_regex.h"

namespace kiv::core {

class DictionaryScan {
 public:
  // A scan over every word, or only over the words that `keep` takes.
  explicit DictionaryScan(Dictionary dictionary, std::function<bool(uint32_t)> keep = nullptr);
  DictionaryScan(const DictionaryScan&) = delete;
  DictionaryScan& operator=(const DictionaryScan&) = delete;

  // Calls found(index, word) for every word of the table that the pattern
  // matches whole, in table order. The pattern must be a line pattern
  // (SearchRegex::lines).
  void for_each_match(std::string_view table, const SearchRegex& regex,
                      const std::function<void(uint32_t, std::string_view)>& found) const;
  // The same for the words at these dictionary indexes, in their order.
  // Only for a scan over every word.
  void for_each_match_among(const std::vector<uint32_t>& indexes, const SearchRegex& regex,
                            const std::function<void(uint32_t, std::string_view)>& found) const;
  // Every word of the table, or of these indexes, in order.
  void for_each_word(std::string_view table,
                     const std::function<void(uint32_t, std::string_view)>& visit) const;
  void for_each_word_among(const std::vector<uint32_t>& indexes,
                           const std::function<void(uint32_t, std::string_view)>& visit) const;
  // Whether the table lists the word.
  bool contains(std::string_view table, std::string_view word) const;

 private:
  struct Table {
    std::once_flag built;
    std::string text;                  // the words, each followed by '\n'
    std::vector<uint32_t> line_starts;  // byte offset of each word
    std::vector<uint32_t> indexes;      // dictionary index of each word
  };
  const Table* table(std::string_view name) const;
  const Table& built(uint32_t i) const;
  std::string_view word_at(uint32_t index) const;

  Dictionary dictionary_;
  std::function<bool(uint32_t)> keep_;
  std::unique_ptr<Table[]> tables_;  // by table index
  std::vector<uint32_t> firsts_;     // each table's first dictionary index
};

}  // namespace kiv::core
