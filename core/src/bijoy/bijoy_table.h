// Character classes and fixed tables of the Bijoy conversion, shared by the
// converter and its tests.
#pragma once

#include <span>
#include <string_view>

namespace kiv::core::bijoy {

inline constexpr char32_t kHasanta = 0x09CD;
inline constexpr char32_t kZwnj = 0x200C;
inline constexpr char32_t kZwj = 0x200D;
inline constexpr char32_t kRa = 0x09B0;
inline constexpr char32_t kLa = 0x09B2;
inline constexpr char32_t kReph = 0x00A9;  // ©, written after its cluster

inline bool is_consonant(char32_t c) {
  return (c >= 0x0995 && c <= 0x09A8) || (c >= 0x09AA && c <= 0x09B0) || c == 0x09B2 ||
         (c >= 0x09B6 && c <= 0x09B9) || c == 0x09CE || c == 0x09DC || c == 0x09DD ||
         c == 0x09DF || c == 0x09F0 || c == 0x09F1;
}
inline bool is_pre_base_kar(char32_t c) { return c == 0x09BF || c == 0x09C7 || c == 0x09C8; }
inline bool is_joiner(char32_t c) { return c == kHasanta || c == kZwnj || c == kZwj; }
inline bool is_word_break(char32_t c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }
// খ গ ঘ ণ থ দ ধ ন প ব ম য শ ষ স হ য়: consonants whose descender takes the
// hooked u-kar and uu-kar.
inline bool in_y_set(char32_t c) {
  switch (c) {
    case U'খ': case U'গ': case U'ঘ': case U'ণ': case U'থ': case U'দ': case U'ধ': case U'ন':
    case U'প': case U'ব': case U'ম': case U'য': case U'শ': case U'ষ': case U'স': case U'হ':
    case 0x09DF:
      return true;
    default:
      return false;
  }
}
inline bool in_wide_set(char32_t c) { return in_y_set(c) || c == kRa || c == kLa; }

struct Sequence {
  std::u32string_view from;
  std::u32string_view to;
};

// The conjuncts with a glyph of their own, in the order they are applied
// (ক্ষ্ম before ক্ষ).
std::span<const Sequence> conjunct_glyphs();
// Vowel signs and independent vowels.
std::span<const Sequence> vowel_glyphs();
// Digits, currency, danda and the signs ৎ ং ঃ ঁ.
std::span<const Sequence> sign_glyphs();
// The consonants, one for one.
std::span<const Sequence> consonant_glyphs();

}  // namespace kiv::core::bijoy
