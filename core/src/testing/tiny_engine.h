// Engines for the suggestion engine's tests over a tiny data set a test
// writes itself (the shared fixture engines are in fixture_engine.h).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/src/langdata/dictionary.h"
#include "core/src/langdata/model_writer.h"
#include "core/src/suggest/engine.h"
#include "core/src/testing/fixture_engine.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::core::testing {

// A language data set small enough to reason about score by score: words
// with their unigram costs, roman-key rows, and the dictionary's words.
struct TinyData {
  struct Word {
    std::string text;
    uint8_t cost;
  };
  struct RomanKey {
    std::string key;
    std::vector<std::pair<std::string, uint8_t>> words;  // word, weight
  };
  std::vector<Word> words;
  std::vector<RomanKey> roman;
  std::vector<std::string> dictionary;
  // (first, second, cost) bigrams.
  std::vector<std::tuple<std::string, std::string, uint8_t>> bigrams;

  // Written on first use and kept, so that models over them stay valid.
  std::vector<uint8_t> model_bytes;
  std::vector<uint8_t> dictionary_bytes;

  EngineData engine_data() {
    ModelTables tables;
    tables.words.push_back("<s>");
    tables.unigram_costs.push_back(195);
    for (const Word& w : words) {
      tables.words.push_back(w.text);
      tables.unigram_costs.push_back(w.cost);
    }
    const auto id = [&](const std::string& text) {
      return WordId(std::find(tables.words.begin(), tables.words.end(), text) - tables.words.begin());
    };
    tables.bigram_rows.resize(tables.words.size());
    for (const auto& [first, second, cost] : bigrams) {
      tables.bigram_rows[id(first)].push_back({id(second), cost});
    }
    std::sort(roman.begin(), roman.end(), [](const RomanKey& a, const RomanKey& b) { return a.key < b.key; });
    for (const RomanKey& r : roman) {
      ModelTables::Roman row{r.key, {}};
      for (const auto& [text, weight] : r.words) row.entries.push_back({id(text), weight});
      tables.roman.push_back(row);
    }
    model_bytes = write_model(tables).value();
    auto model = Model::from_bytes(model_bytes);
    dictionary_bytes = write_dictionary(dictionary, *model).value();
    EngineData data = fixture_documents();
    data.dictionary = *Dictionary::view(dictionary_bytes);
    data.model = [this] { return Model::from_bytes(model_bytes); };
    return data;
  }
};

inline std::vector<std::string> texts(const std::vector<RankedCandidate>& ranked) {
  std::vector<std::string> out;
  for (const RankedCandidate& c : ranked) out.push_back(c.word);
  return out;
}

inline const RankedCandidate* find_ranked(const std::vector<RankedCandidate>& ranked,
                                          std::string_view word) {
  for (const RankedCandidate& c : ranked) {
    if (c.word == word) return &c;
  }
  return nullptr;
}

}  // namespace kiv::core::testing
