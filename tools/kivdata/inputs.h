// The plain-text inputs of the language data (see core/data/README.md):
// UTF-8, one record a line, fields separated by tabs, '#' comment lines and
// blank lines skipped. Reading checks the form of every field and names
// the file and line of the first fault.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/src/base/result.h"

namespace kiv::data {

struct VocabRecord {
  std::string word;
  std::uint64_t count = 0;
  int line = 0;
};

struct BigramRecord {
  std::string w1, w2;
  std::uint64_t count = 0;
  int line = 0;
};

struct TrigramRecord {
  std::string w1, w2, w3;
  std::uint64_t count = 0;
  int line = 0;
};

struct RomanRecord {
  std::string key, word;
  double weight = 0;
  int line = 0;
};

struct DictionaryRecord {
  std::string word;
  int line = 0;
};

struct Inputs {
  std::vector<VocabRecord> vocab;
  std::vector<BigramRecord> bigrams;
  std::vector<TrigramRecord> trigrams;
  std::vector<RomanRecord> roman;
  std::vector<DictionaryRecord> dictionary;
};

// Parsers of one file's text; `file` names it in errors.
kiv::core::Result<std::vector<VocabRecord>> parse_vocab(std::string_view text, std::string_view file);
kiv::core::Result<std::vector<BigramRecord>> parse_bigrams(std::string_view text, std::string_view file);
kiv::core::Result<std::vector<TrigramRecord>> parse_trigrams(std::string_view text, std::string_view file);
kiv::core::Result<std::vector<RomanRecord>> parse_roman(std::string_view text, std::string_view file);
kiv::core::Result<std::vector<DictionaryRecord>> parse_dictionary(std::string_view text, std::string_view file);

// Reads vocab.tsv, bigrams.tsv, trigrams.tsv, roman.tsv and dictionary.txt
// from the folder; all five must exist (an empty file is fine).
kiv::core::Result<Inputs> read_inputs(const std::filesystem::path& folder);

}  // namespace kiv::data
