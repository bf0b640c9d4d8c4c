// What ranking works with, and the helper predictions share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kiv::core {

// Where a ranked word came from. The first three are the direct candidates.
enum class CandidateKind { Generated, RomanKey, Learned, Fuzzy, Completion };

// One ranked word with the cost it was collected with and its final score.
struct RankedCandidate {
  std::string word;
  CandidateKind kind = CandidateKind::Generated;
  float cost = 0.0f;
  float score = 0.0f;
};

class Model;

// At most two model word ids of the context words, earlier word first:
// "<s>" is id 0; an unknown last word gives none, an unknown earlier word
// only the last word's id.
std::vector<uint32_t> context_word_ids(const Model& model, const std::vector<std::string>& words);

}  // namespace kiv::core
