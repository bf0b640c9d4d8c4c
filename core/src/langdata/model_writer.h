// Writers of the language model blob ("KIVLM1") and of the word index
// ("KIVWIDX2"). They serialise tables already in the blob's orders; the
// builder derives those tables, and Model::check verifies the result.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/src/base/result.h"
#include "core/src/langdata/packed.h"

namespace kiv::core {

// The tables of a model, in the orders the blob keeps them.
struct ModelTables {
  struct Trigram {
    WordId w1 = 0;
    WordId w2 = 0;
    std::vector<Packed> entries;
  };
  struct Roman {
    std::string key;
    std::vector<Packed> entries;  // cost holds the weight
  };

  std::vector<std::string> words;          // by id; words[0] is "<s>"
  std::vector<std::uint8_t> unigram_costs;  // one per word
  std::vector<std::vector<Packed>> bigram_rows;  // by word id; missing rows are empty
  std::vector<Trigram> trigrams;            // ascending by (w1, w2)
  std::vector<Roman> roman;                 // ascending by key bytes
};

// Fails when a count or a text does not fit the layout, or a row names a
// word id outside the vocabulary.
Result<std::vector<std::uint8_t>> write_model(const ModelTables& tables);

// A word index over `words` (entry i is word id i).
Result<std::vector<std::uint8_t>> write_word_index(const std::vector<std::string>& words);

}  // namespace kiv::core
