/*
 * Holds the fixed glyph tables as constant arrays and hands them out as spans. The converter
 * applies signs after the vowels, then conjuncts, and the single consonants near the end, since
 * each step removes characters that later ones could match. The three single-character tables go
 * through CharMap, which indexes by the first code point of `from` without a range check, so their
 * sources must lie in U+0900 to U+09FF.
 */
#include "core/src/bijoy/bijoy_table.h"

namespace kiv::core::bijoy {

// When two entries share a consonant, the earlier one takes it: in ক্ত্ত, ক্ত becomes U+00B3
// first, and ত্ত no longer matches. The outputs lie in U+00B0 to U+00FF, so no glyph becomes the
// source of a later entry.
std::span<const Sequence> conjunct_glyphs() {
  // Static, because the returned span points into the array after the function ends.
  static constexpr Sequence k[] = {
      {U"ক্ক", U"\u00B0"},
      {U"ক্ট", U"\u00B1"},
      {U"ক্ষ্ম", U"\u00B2"},
      {U"ক্ত", U"\u00B3"},
      {U"ক্ম", U"\u00B4"},
      {U"ক্ষ", U"\u00B6"},
      {U"ক্স", U"\u00B7"},
      {U"গ্গ", U"\u00B9"},
      {U"গ্দ", U"\u00BA"},
      {U"গ্ধ", U"\u00BB"},
      {U"ঙ্ক", U"\u00BC"},
      {U"ঙ্গ", U"\u00BD"},
      {U"জ্জ", U"\u00BE"},
      {U"জ্ঝ", U"\u00C0"},
      {U"জ্ঞ", U"\u00C1"},
      {U"ঞ্চ", U"\u00C2"},
      {U"ঞ্ছ", U"\u00C3"},
      {U"ঞ্জ", U"\u00C4"},
      {U"ঞ্ঝ", U"\u00C5"},
      {U"ট্ট", U"\u00C6"},
      {U"ড্ড", U"\u00C7"},
      {U"ণ্ট", U"\u00C8"},
      {U"ণ্ঠ", U"\u00C9"},
      {U"ণ্ড", U"\u00CA"},
      {U"ত্ত", U"\u00CB"},
      {U"ত্থ", U"\u00CC"},
      {U"ত্ম", U"\u00CD"},
      {U"দ্দ", U"\u00CF"},
      {U"দ্ধ", U"\u00D7"},
      {U"দ্ব", U"\u00D8"},
      {U"দ্ম", U"\u00D9"},
      {U"ন্ঠ", U"\u00DA"},
      {U"ন্ড", U"\u00DB"},
      {U"ন্ধ", U"\u00DC"},
      {U"ন্স", U"\u00DD"},
      {U"প্ট", U"\u00DE"},
      {U"প্ত", U"\u00DF"},
      {U"প্প", U"\u00E0"},
      {U"প্স", U"\u00E1"},
      {U"ব্জ", U"\u00E2"},
      {U"ব্দ", U"\u00E3"},
      {U"ব্ধ", U"\u00E4"},
      {U"ম্ন", U"\u00E6"},
      {U"ম্ফ", U"\u00E7"},
      {U"ল্ক", U"\u00E9"},
      {U"ল্গ", U"\u00EA"},
      {U"ল্ট", U"\u00EB"},
      {U"ল্ড", U"\u00EC"},
      {U"ল্প", U"\u00ED"},
      {U"ল্ফ", U"\u00EE"},
      {U"শ্চ", U"\u00F0"},
      {U"শ্ছ", U"\u00F1"},
      {U"ষ্ণ", U"\u00F2"},
      {U"ষ্ট", U"\u00F3"},
      {U"ষ্ঠ", U"\u00F4"},
      {U"ষ্ফ", U"\u00F5"},
      {U"স্খ", U"\u00F6"},
      {U"স্ট", U"\u00F7"},
      {U"স্ন", U"\u00F8"},
      {U"স্ফ", U"\u00F9"},
      {U"হ্ন", U"\u00FD"},
      {U"হ্ম", U"\u00FE"},
      {U"ড়্গ", U"\u00FF"},
  };
  return k;
}

// The signs ে ৈ ু ূ ৃ have no entry, as earlier passes turn them into glyphs chosen by their
// neighbours. ৗ is here because split_vowels breaks ৌ into ে and ৗ; আ gives two characters.
std::span<const Sequence> vowel_glyphs() {
  static constexpr Sequence k[] = {
      {U"া", U"v"}, {U"ি", U"w"}, {U"ী", U"x"}, {U"ৗ", U"\u0160"}, {U"অ", U"A"},
      {U"আ", U"Av"}, {U"ই", U"B"}, {U"ঈ", U"C"}, {U"উ", U"D"}, {U"ঊ", U"E"},
      {U"ঋ", U"F"}, {U"এ", U"G"}, {U"ঐ", U"H"}, {U"ও", U"I"}, {U"ঔ", U"J"},
  };
  return k;
}

// ৎ counts as a consonant while reph and pre-base signs are placed, but becomes r here, before
// conjuncts looks for runs.
std::span<const Sequence> sign_glyphs() {
  static constexpr Sequence k[] = {
      {U"০", U"0"}, {U"১", U"1"}, {U"২", U"2"}, {U"৩", U"3"}, {U"৪", U"4"},
      {U"৫", U"5"}, {U"৬", U"6"}, {U"৭", U"7"}, {U"৮", U"8"}, {U"৯", U"9"},
      {U"৳", U"$"}, {U"।", U"|"}, {U"॥", U"\\"}, {U"ৎ", U"r"}, {U"ং", U"s"},
      {U"ঃ", U"t"}, {U"ঁ", U"u"},
  };
  return k;
}

// Applied after the conjunct and phala passes, which still match Bangla letters. final_fixes then
// relies on these outputs: জু arrives there as Rz and leaves as Ry. ৰ and ৱ have no entry and stay
// as they are.
std::span<const Sequence> consonant_glyphs() {
  static constexpr Sequence k[] = {
      {U"ক", U"K"}, {U"খ", U"L"}, {U"গ", U"M"}, {U"ঘ", U"N"}, {U"ঙ", U"O"}, {U"চ", U"P"},
      {U"ছ", U"Q"}, {U"জ", U"R"}, {U"ঝ", U"S"}, {U"ঞ", U"T"}, {U"ট", U"U"}, {U"ঠ", U"V"},
      {U"ড", U"W"}, {U"ঢ", U"X"}, {U"ণ", U"Y"}, {U"ত", U"Z"}, {U"থ", U"_"}, {U"দ", U"`"},
      {U"ধ", U"a"}, {U"ন", U"b"}, {U"প", U"c"}, {U"ফ", U"d"}, {U"ব", U"e"}, {U"ভ", U"f"},
      {U"ম", U"g"}, {U"য", U"h"}, {U"র", U"i"}, {U"ল", U"j"}, {U"শ", U"k"}, {U"ষ", U"l"},
      {U"স", U"m"}, {U"হ", U"n"}, {U"ড়", U"o"}, {U"ঢ়", U"p"}, {U"য়", U"q"},
  };
  return k;
}

}  // namespace kiv::core::bijoy
