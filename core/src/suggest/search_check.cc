// Checks the tree searches against the regular expression over the whole
// tables, on the built-in data: for every prefix of many real roman keys
// (and of a capitalised form of some), the words the search pattern
// matches whole and the longer words that begin with a match must be the
// same words in the same order. Run by hand after a change to the search
// rules, the word tree or the automaton: the prefixes of every key of up
// to three letters and of every 32nd longer key take about a minute;
// EVERY_NTH_KEY 8 checks some 210,000 prefixes in five.
//
// Usage: kiv_suggest_search_check [ROMAN_KEYS_TSV [EVERY_NTH_KEY]]
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "core/src/langdata/builtin/builtin_data.h"
#include "core/src/phonetic/phonetic_parser.h"
#include "core/src/suggest/candidates.h"
#include "core/src/suggest/dictionary_search.h"
#include "core/src/suggest/engine_data.h"
#include "core/src/suggest/search_regex.h"

namespace {

using namespace kiv::core;

// One table's words joined by line feeds, so that a regular expression
// runs over it in one pass.
struct JoinedTable {
  std::string text;
  std::vector<std::uint32_t> starts;
  std::uint32_t first = 0;
};

std::vector<std::uint32_t> scan(const std::vector<const JoinedTable*>& tables, const SearchRegex& regex) {
  std::vector<std::uint32_t> found;
  for (const JoinedTable* t : tables) {
    regex.for_each_line(t->text, [&](std::size_t begin, std::size_t) {
      const auto line = std::upper_bound(t->starts.begin(), t->starts.end(), begin) - t->starts.begin() - 1;
      found.push_back(t->first + std::uint32_t(line));
    });
  }
  return found;
}

std::set<std::string> prefixes(const std::string& path, std::size_t every) {
  std::ifstream in(path);
  std::set<std::string> keys;
  std::size_t n = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::string key = line.substr(0, line.find('\t'));
    const bool all = key.size() <= 3;
    if (!all && n++ % every != 0) continue;
    for (std::size_t i = 1; i <= key.size(); ++i) keys.insert(key.substr(0, i));
    if (n % 97 == 0) {
      std::string capital = key;
      capital[0] = char(capital[0] - 'a' + 'A');
      for (std::size_t i = 1; i <= capital.size(); ++i) keys.insert(capital.substr(0, i));
    }
  }
  return keys;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string keys_path = argc > 1 ? argv[1] : KIV_BENCH_ROMAN_KEYS;
  const std::size_t every = argc > 2 ? std::stoul(argv[2]) : 32;
  const EngineData data = builtin_engine_data();
  auto rules = parse_rule_file(data.search_rules, true);
  if (!rules.ok()) {
    std::cerr << "The search rules do not read.\n";
    return 1;
  }
  std::vector<JoinedTable> joined(data.dictionary.table_count());
  for (std::uint32_t t = 0; t < data.dictionary.table_count(); ++t) {
    const TableRange r = data.dictionary.table(data.dictionary.table_name(t));
    joined[t].first = r.first;
    for (std::uint32_t i = r.first; i < r.first + r.count; ++i) {
      joined[t].starts.push_back(std::uint32_t(joined[t].text.size()));
      joined[t].text.append(data.dictionary.word(i));
      joined[t].text.push_back('\n');
    }
  }
  const auto joined_table = [&](std::string_view name) -> const JoinedTable* {
    for (std::uint32_t t = 0; t < data.dictionary.table_count(); ++t) {
      if (data.dictionary.table_name(t) == name) return &joined[t];
    }
    return nullptr;
  };

  const std::set<std::string> romans = prefixes(keys_path, every);
  if (romans.empty()) {
    std::cerr << "No roman keys in " << keys_path << ".\n";
    return 1;
  }
  std::size_t faults = 0;
  std::size_t words = 0;
  double tree_ms = 0;
  double regex_ms = 0;
  for (const std::string& roman : romans) {
    const auto tables = first_letter_tables(static_cast<unsigned char>(roman[0]));
    std::vector<const JoinedTable*> scanned;
    for (std::string_view name : tables) {
      if (const JoinedTable* t = joined_table(name)) scanned.push_back(t);
    }
    const std::string pattern = parse_phonetic(*rules, roman);
    for (const auto reach : {SearchAutomaton::Reach::kWhole, SearchAutomaton::Reach::kLonger}) {
      const bool whole = reach == SearchAutomaton::Reach::kWhole;
      auto t0 = std::chrono::steady_clock::now();
      const std::vector<std::uint32_t> by_tree = CompiledSearch(pattern).search(data.dictionary, tables, reach);
      auto t1 = std::chrono::steady_clock::now();
      const std::vector<std::uint32_t> by_regex =
          scan(scanned, SearchRegex("^(?:" + pattern + (whole ? ")$" : ").+$")));
      auto t2 = std::chrono::steady_clock::now();
      tree_ms += std::chrono::duration<double, std::milli>(t1 - t0).count();
      regex_ms += std::chrono::duration<double, std::milli>(t2 - t1).count();
      words += by_regex.size();
      if (by_tree != by_regex) {
        ++faults;
        std::printf("differs: %s (%s): tree %zu words, regular expression %zu\n", roman.c_str(),
                    whole ? "whole" : "longer", by_tree.size(), by_regex.size());
      }
    }
  }
  std::printf("%zu roman prefixes, %zu words found: %zu differ; tree %.0f ms, regular expression %.0f ms\n",
              romans.size(), words, faults, tree_ms, regex_ms);
  return faults == 0 ? 0 : 1;
}
