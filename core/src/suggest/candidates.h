// The pieces of candidate generation that need no engine: the two distances
// between a plain conversion and a candidate, the joining of a Bangla stem
// and suffix, and which dictionary tables a roman text's first letter scans.
// Texts are measured as sequences of Unicode scalar values.
#pragma once

#include "core/src/text/edit_distance.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kiv::core {

// One generated candidate: a Bangla word and its edit distance to the plain
// conversion of the searched roman text.
struct Candidate {
  std::string word;
  uint64_t distance = 0;
  friend bool operator==(const Candidate&, const Candidate&) = default;
};


// Weighted distance from the plain conversion `plain` to a candidate: an
// extra candidate character costs 1, a plain character the candidate drops
// costs 1.5, a substitution 1. Computed in 32-bit floats.
float typing_distance(std::u32string_view plain, std::u32string_view candidate);

// Joins a Bangla stem and a Bangla suffix: য় between two vowels, a final ং
// becomes ঙ and a final ৎ becomes ত before the suffix.
std::string join_suffix(std::string_view stem, std::string_view suffix);

// The dictionary tables, in scan order, that a search for a roman text
// beginning with `first` scans; empty for anything but an ASCII letter.
std::span<const std::string_view> first_letter_tables(char32_t first);

}  // namespace kiv::core
