// What a scalar value is in Bangla text: the Bengali block's classes that
// more than one part of the engine asks about, and the joiners. Pure
// functions; any thread.
#pragma once

namespace kiv::core {

inline constexpr char32_t kZwnj = 0x200C;     // zero-width non-joiner
inline constexpr char32_t kZwj = 0x200D;      // zero-width joiner
inline constexpr char32_t kHasanta = 0x09CD;  // the virama
inline constexpr char32_t kNukta = 0x09BC;

// The Bengali block, U+0980..U+09FF.
constexpr bool is_bangla_block(char32_t c) { return c >= 0x0980 && c <= 0x09FF; }
// The Bengali digits ০..৯.
constexpr bool is_bangla_digit(char32_t c) { return c >= 0x09E6 && c <= 0x09EF; }
// The block without its digits: the letters, signs and marks words are
// made of (and the few symbols of the block).
constexpr bool is_bangla_letter(char32_t c) { return is_bangla_block(c) && !is_bangla_digit(c); }

// A dependent vowel sign (kar): া ি ী ু ূ ৃ ৄ ে ৈ ো ৌ.
constexpr bool is_vowel_sign(char32_t c) {
  return (c >= 0x09BE && c <= 0x09C4) || c == 0x09C7 || c == 0x09C8 || c == 0x09CB || c == 0x09CC;
}

// A sign that belongs to the letter before it: the vowel signs, the virama,
// the nukta, ঁ ং ঃ, the au length mark and the vocalic l signs. No word
// begins with one.
constexpr bool is_bangla_sign(char32_t c) {
  return is_vowel_sign(c) || c == kHasanta || c == kNukta || (c >= 0x0981 && c <= 0x0983) ||
         c == 0x09D7 || c == 0x09E2 || c == 0x09E3;
}

}  // namespace kiv::core
