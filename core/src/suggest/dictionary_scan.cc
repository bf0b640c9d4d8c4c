/*
 * Lays out each dictionary table as one text with a word per line, so that a regular expression
 * can run over a table in one pass. A table's text is built at its first use and kept, along with
 * where each line starts and which dictionary index it holds. Matches come back as positions in
 * the text, and a binary search over the line starts turns them into words and indexes.
 */
#include "core/src/suggest/dictionary_scan.h"

#include <algorithm>

namespace kiv::core {

// The tables are counted through the member dictionary_, since the parameter has been moved from
// by then.
DictionaryScan::DictionaryScan(Dictionary dictionary, std::function<bool(uint32_t)> keep)
    : dictionary_(std::move(dictionary)),
      keep_(std::move(keep)),
      tables_(new Table[dictionary_.table_count()]) {
  for (uint32_t i = 0; i < dictionary_.table_count(); ++i) {
    // One entry per table, in table order; word_at searches this list and needs it ascending.
    firsts_.push_back(dictionary_.table(dictionary_.table_name(i)).first);
  }
}

const DictionaryScan::Table* DictionaryScan::table(std::string_view name) const {
  if (dictionary_.table(name).count == 0) return nullptr;
  uint32_t i = 0;
  while (i < dictionary_.table_count() && dictionary_.table_name(i) != name) ++i;
  if (i == dictionary_.table_count()) return nullptr;
  return &built(i);
}

// Threads asking for the same table at once wait for the one that builds it. The text does not
// change afterwards, so views into it hold as long as this object.
const DictionaryScan::Table& DictionaryScan::built(uint32_t i) const {
  Table& t = tables_[i];
  std::call_once(t.built, [&] {
    const TableRange range = dictionary_.table(dictionary_.table_name(i));
    for (uint32_t w = range.first; w < range.first + range.count; ++w) {
      // Without a keep_ function all words are taken. A refused word gets no line, so indexes, not
      // a count from the range's start, tells which word a line holds.
      if (keep_ && !keep_(w)) continue;
      t.indexes.push_back(w);
      // Taken before the word is appended: "ab" and "c" give the text "ab\nc\n" and the starts 0
      // and 3.
      t.line_starts.push_back(static_cast<uint32_t>(t.text.size()));
      t.text.append(dictionary_.word(w));
      t.text.push_back('\n');
    }
  });
  return t;
}

std::string_view DictionaryScan::word_at(uint32_t index) const {
  // Tables hold consecutive indexes, in the order of their names.
  const auto after = std::upper_bound(firsts_.begin(), firsts_.end(), index);
  if (after == firsts_.begin()) return {};
  // The last table starting at or before the index: with firsts 0, 10 and 25, index 12 stops at 25
  // and gives table 1.
  const uint32_t i = static_cast<uint32_t>(after - firsts_.begin()) - 1;
  const Table& t = built(i);
  const uint32_t line = index - firsts_[i];
  if (line >= t.line_starts.size()) return {};
  const size_t begin = t.line_starts[line];
  // The newline is left out: a line ends one before the next start, and the last one before the
  // end of the text.
  const size_t end = line + 1 < t.line_starts.size() ? t.line_starts[line + 1] - 1 : t.text.size() - 1;
  return std::string_view(t.text).substr(begin, end - begin);
}

// Copies the chosen words into one temporary text for a single pass. The words handed to found are
// views into the tables' texts, not into this copy.
void DictionaryScan::for_each_match_among(
    const std::vector<uint32_t>& indexes, const SearchRegex& regex,
    const std::function<void(uint32_t, std::string_view)>& found) const {
  std::vector<std::string_view> words;
  words.reserve(indexes.size());
  size_t size = 0;
  for (uint32_t index : indexes) {
    words.push_back(word_at(index));
    size += words.back().size() + 1;
  }
  std::string text;
  text.reserve(size);
  std::vector<uint32_t> starts;
  starts.reserve(indexes.size());
  for (std::string_view word : words) {
    starts.push_back(static_cast<uint32_t>(text.size()));
    text.append(word);
    text.push_back('\n');
  }
  regex.for_each_line(text, [&](size_t begin, size_t) {
    // A match may begin inside a line, so the line is the last one starting at or before it.
    const size_t line = static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), begin) - starts.begin()) - 1;
    found(indexes[line], words[line]);
  });
}

void DictionaryScan::for_each_match(
    std::string_view name, const SearchRegex& regex,
    const std::function<void(uint32_t, std::string_view)>& found) const {
  const Table* t = table(name);
  if (t == nullptr) return;
  regex.for_each_line(t->text, [&](size_t begin, size_t end) {
    const auto line = std::upper_bound(t->line_starts.begin(), t->line_starts.end(), begin) - 1;
    found(t->indexes[static_cast<size_t>(line - t->line_starts.begin())],
          std::string_view(t->text).substr(begin, end - begin));
  });
}

void DictionaryScan::for_each_word(
    std::string_view name, const std::function<void(uint32_t, std::string_view)>& visit) const {
  const Table* t = table(name);
  if (t == nullptr) return;
  for (size_t i = 0; i < t->line_starts.size(); ++i) {
    const size_t begin = t->line_starts[i];
    const size_t end = i + 1 < t->line_starts.size() ? t->line_starts[i + 1] - 1 : t->text.size() - 1;
    visit(t->indexes[i], std::string_view(t->text).substr(begin, end - begin));
  }
}

void DictionaryScan::for_each_word_among(
    const std::vector<uint32_t>& indexes,
    const std::function<void(uint32_t, std::string_view)>& visit) const {
  for (uint32_t index : indexes) visit(index, word_at(index));
}

// Compares line by line, byte for byte, so the cost grows with the table; words refused by keep_
// are not found.
bool DictionaryScan::contains(std::string_view name, std::string_view word) const {
  const Table* t = table(name);
  if (t == nullptr) return false;
  const std::string_view text = t->text;
  for (size_t i = 0; i < t->line_starts.size(); ++i) {
    const size_t begin = t->line_starts[i];
    const size_t end = i + 1 < t->line_starts.size() ? t->line_starts[i + 1] - 1 : text.size() - 1;
    if (text.substr(begin, end - begin) == word) return true;
  }
  return false;
}

}  // namespace kiv::core
