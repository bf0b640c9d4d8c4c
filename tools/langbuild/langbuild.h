// Turns the extracted sources (tools/langbuild/extract.py) into
// the plain-text inputs of kivdata: the vocabulary with its counts, the
// bigram and trigram counts, the roman keys and the dictionary word list.
// Runs once per build, single-threaded except for the roman-key checks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/src/base/result.h"
#include "core/src/phonetic/phonetic_parser.h"

namespace kiv::data {

// What extract.py wrote (the interface corpus and the word lists by name)
// and the sentences of the everyday corpus.
struct Sources {
  std::vector<std::string> corpus;
  std::map<std::string, std::vector<std::string>> word_lists;
  std::vector<std::string> everyday;
};

// Reads corpus.txt and every words-NAME.txt of the folder.
kiv::core::Result<Sources> read_sources(const std::filesystem::path& folder);
// Reads every .txt file of the everyday corpus's build folder, in name
// order, into sources.everyday. Only that folder: the held-out sentences
// beside it must never reach the data.
kiv::core::Status read_everyday(const std::filesystem::path& folder, Sources& sources);

struct BuildLimits {
  std::size_t vocabulary = 200000;  // words of the model, "<s>" not counted
  // The most common words are typed in more ways, so they keep more keys.
  std::size_t common_words = 20000;
  std::size_t keys_per_common_word = 8;
  std::size_t keys_per_word = 3;
};

// The kivdata inputs as file texts, and the figures of the build.
struct LanguageInputs {
  std::string vocab, bigrams, trigrams, roman, dictionary;
  // "word<TAB>fault<TAB>where" lines: the words of the sources that are no
  // well-formed Bangla word, each once.
  std::string removed;
  std::string summary;  // "name<TAB>value" lines
};

// The two parsers: the phonetic rules in normal mode and the search rules
// in pattern mode; a roman key is kept only when one of them leads back
// to its word.
struct Parsers {
  const kiv::core::PhoneticParser* normal;
  const kiv::core::PhoneticParser* search;
};

LanguageInputs build_language_inputs(const Sources& sources, const Parsers& parsers,
                                     const BuildLimits& limits = {});

// Whether the roman key finds the word again: its plain conversion is the
// word, or its search pattern matches the whole word.
bool key_finds_word(const Parsers& parsers, const std::string& key, const std::string& word);

// Writes the five inputs, removed.tsv and summary.txt into the folder, each
// through a temporary sibling.
kiv::core::Status write_language_inputs(const LanguageInputs& inputs,
                                        const std::filesystem::path& folder);

}  // namespace kiv::data
