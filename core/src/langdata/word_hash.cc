/*
 * Hashes a text eight bytes at a time, with a zero-padded last block.
 */
#include "core/src/langdata/word_hash.h"

#include <bit>
#include <cstring>

#include "core/src/base/le_bytes.h"

namespace kiv::core {

WordHash word_hash(std::string_view text) {
  constexpr std::uint64_t kMultiplier = 0x517cc1b727220a95ULL;
  // Keeps "a" apart from "a" plus a zero byte, whose padded tails are equal.
  std::uint64_t h = text.size();
  const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
  size_t left = text.size();
  for (; left >= 8; left -= 8, p += 8) {
    h = (std::rotl(h, 5) ^ load_u64_le(p)) * kMultiplier;
  }
  if (left > 0) {
    std::uint8_t tail[8] = {};
    std::memcpy(tail, p, left);
    h = (std::rotl(h, 5) ^ load_u64_le(tail)) * kMultiplier;
  }
  // Multiplying carries bits only upward, so high bits are folded into the low ones that home()
  // takes.
  return WordHash{h ^ (h >> 29)};
}

}  // namespace kiv::core
