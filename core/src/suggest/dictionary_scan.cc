#include "core/src/suggest/dictionary_scan.h"

#include <algorithm>

namespace kiv::core {

DictionaryScan::DictionaryScan(Dictionary dictionary, std::function<bool(uint32_t)> keep)
    : dictionary_(std::move(dictionary)),
      keep_(std::move(keep)),
      tables_(new Table[dictionary_.table_count()]) {}

const DictionaryScan::Table* DictionaryScan::table(std::string_view name) const {
  const TableRange range = dictionary_.table(name);
  if (range.count == 0) return nullptr;
  uint32_t i = 0;
  while (i < dictionary_.table_count() && dictionary_.table_name(i) != name) ++i;
  if (i == dictionary_.table_count()) return nullptr;
  Table& t = tables_[i];
  std::call_once(t.built, [&] {
    for (uint32_t w = range.first; w < range.first + range.count; ++w) {
      if (keep_ && !keep_(w)) continue;
      t.indexes.push_back(w);
      t.line_starts.push_back(static_cast<uint32_t>(t.text.size()));
      t.text.append(dictionary_.word(w));
      t.text.push_back('\n');
    }
  });
  return &t;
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
