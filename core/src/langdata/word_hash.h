// The hash of the word index and of the fuzzy index: one 64-bit value per
// text, from which a table of S slots (a power of two) takes the home slot
// and a 32-bit check that spares most text comparisons.
#pragma once

#include <cstdint>
#include <string_view>

namespace kiv::core {

struct WordHash {
  std::uint64_t d = 0;

  std::uint32_t home(std::uint32_t slot_count) const {
    return std::uint32_t(d & (slot_count - 1));
  }
  std::uint32_t check() const { return std::uint32_t(d >> 32); }
};

WordHash word_hash(std::string_view text);

}  // namespace kiv::core
