/*
 * Generates text for the converter from a seeded generator, in two ways. Running text is built
 * word by word from clusters that follow the order of Bangla spelling, while noise strings
 * characters together without regard to it. Both draw from the fixed alphabets below, and the
 * order of the draws is part of the result: adding or moving one changes the text a seed gives.
 */
#include "core/src/testing/random_bangla.h"

#include <random>
#include <string_view>

namespace kiv::core::testing {

namespace {

constexpr std::u32string_view kConsonants =
    U"কখগঘঙচছজঝঞটঠডঢণতথদধনপফবভমযরলশষসহ\u09CE\u09DC\u09DD\u09DFৰৱ";
constexpr std::u32string_view kKars = U"\u09BE\u09BF\u09C0\u09C1\u09C2\u09C3\u09C4\u09C7\u09C8\u09CB\u09CC\u09D7";
constexpr std::u32string_view kVowels = U"অআইঈউঊঋএঐওঔ";
constexpr std::u32string_view kSigns = U"\u0981\u0982\u0983";
constexpr std::u32string_view kOther = U"০১২৯৳।॥ \n\t“”RzKnaঌ\u09BC";
// A character's share grows with its repeats: hasanta stands here three times, so it comes up
// three times as often as a character listed once.
constexpr std::u32string_view kNoise =
    U"কগঙচজঞটডণতথদধনপফবভমযরলশষসহ\u09DC\u09DD\u09DF\u09CD\u09CD\u09CD\u09B0\u09B0"
    U"\u09BE\u09BF\u09C1\u09C2\u09C3\u09C7\u09C8\u09CB\u09CC\u09D7\u0981\u09BC\u200C\u200D"
    U" \nRKnz\u00A4\u00AE\u00AF\u2122\u0161\u2018\u00BF\u00E8\u0153\u2022\u201D\u00B6y\u201A\u2026";

// The letters of the conjuncts with glyphs of their own, so that noise holds
// overlapping conjuncts such as ম্ন্ধ.
constexpr std::u32string_view kConjunctLetters = U"কটষমতসগদধঙজঝঞচছঠডণথবনপফলশখহ\u09DC";

// The alphabet must not be empty, or the upper bound would wrap around.
char32_t pick(std::mt19937& rng, std::u32string_view from) {
  return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(rng)];
}

}  // namespace

std::u32string random_bangla_text(uint32_t seed, size_t scalars) {
  std::mt19937 rng(seed);
  auto chance = [&](int percent) { return std::uniform_int_distribution<int>(0, 99)(rng) < percent; };
  std::u32string out;
  // The length is tested between words and the last word is finished, so the text may run past the
  // request; the extra room is for that.
  out.reserve(scalars + 16);
  while (out.size() < scalars) {
    const int clusters = std::uniform_int_distribution<int>(1, 4)(rng);
    if (chance(10)) out += pick(rng, kVowels);
    for (int c = 0; c < clusters; ++c) {
      if (chance(8)) out += U"র্";
      out += pick(rng, kConsonants);
      // Each further consonant needs another hit, so about one cluster in five joins a second one
      // and one in 25 a third.
      while (chance(20)) {
        out += U'্';
        if (chance(5)) out += chance(50) ? U'\u200C' : U'\u200D';
        out += pick(rng, kConsonants);
      }
      if (chance(6)) out += U"্র";
      if (chance(5)) out += U"্য";
      if (chance(55)) out += pick(rng, kKars);
      if (chance(6)) out += pick(rng, kSigns);
    }
    out += chance(8) ? pick(rng, kOther) : U' ';
  }
  return out;
}

std::u32string random_bangla_noise(uint32_t seed, size_t scalars) {
  std::mt19937 rng(seed);
  std::u32string out;
  while (out.size() < scalars) {
    // Three draws in ten add a whole conjunct of three characters, the others a single character.
    if (std::uniform_int_distribution<int>(0, 9)(rng) < 3) {
      out += pick(rng, kConjunctLetters);
      out += U'\u09CD';
      out += pick(rng, kConjunctLetters);
    } else {
      out += pick(rng, kNoise);
    }
  }
  // A conjunct can overshoot by up to two: at 9 of 10 characters it makes 12, cut back to 10 here.
  out.resize(scalars);
  return out;
}

}  // namespace kiv::core::testing
