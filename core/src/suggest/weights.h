// The tunable constants of candidate ranking. The engine builds one record
// with these defaults and never changes it; each ranking copies the whole
// record under the engine's read lock when it starts.
#pragma once

#include <cstdint>

namespace kiv::core {

struct Weights {
  // Largest typing distance of a fuzzy candidate; compared as a float.
  uint64_t max_fuzzy_distance = 4;
  // Cost per unit of typing distance of generated, roman-key and learned
  // candidates.
  float typing_weight = 1.4f;
  float completion_base = 2.2f;
  // Cost per character by which a completion is longer than the plain
  // conversion.
  float completion_per_char = 0.1f;
  // Score bonus of a word in the input's roman-key row, and per unit of that
  // row's weight.
  float roman_key_base = 0.6f;
  float roman_key_weight = 1.4f;
  // Factors of log10(learned count + 1).
  float word_count_weight = 0.8f;
  float pair_count_weight = 1.5f;
  // Score of a word the model does not know, before the cost.
  float unknown_word_score = -8.5f;
  float fuzzy_base = 1.0f;
  float fuzzy_per_distance = 1.7f;
  // Score margin within which the exact plain-conversion word is moved to
  // the front.
  float exact_margin = 2.0f;

  bool operator==(const Weights&) const = default;
};

}  // namespace kiv::core
