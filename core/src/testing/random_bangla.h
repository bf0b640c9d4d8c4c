// Random Bangla text for the converter's tests and benchmark: words built
// from clusters (consonants joined by hasanta, reph, ra-phala, vowel signs,
// joiners), with spaces, digits, danda and some Latin and Bijoy glyph
// characters among them. Deterministic for a given seed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kiv::core::testing {

// About `scalars` code points of running text.
std::u32string random_bangla_text(uint32_t seed, size_t scalars);
// Characters drawn one by one from a small alphabet rich in the characters
// the conversion looks at, with no word structure at all.
std::u32string random_bangla_noise(uint32_t seed, size_t scalars);

}  // namespace kiv::core::testing
