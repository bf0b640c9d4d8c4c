// Helpers of ranking that predictions share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kiv::core {

class Model;

// At most two model word ids of the context words, earlier word first:
// "<s>" is id 0; an unknown last word gives none, an unknown earlier word
// only the last word's id.
std::vector<uint32_t> context_word_ids(const Model& model, const std::vector<std::string>& words);

}  // namespace kiv::core
