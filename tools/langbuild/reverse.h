// Reverse transliteration: the roman spellings by which people are likely
// to type a Bangla word with a phonetic keyboard. The language data builder
// uses it to make the roman keys of the model; each spelling it proposes is
// checked against the forward conversion before it is kept.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kiv::data {

struct RomanSpelling {
  std::string key;    // lower-case ASCII letters
  double preference;  // 1 for the most usual spelling, less for the others
};

// At most `limit` distinct spellings of a normalised Bangla word, most
// usual first, each 1 to `max_length` letters. A word holding anything but
// Bangla letters, signs and U+200C gives none.
std::vector<RomanSpelling> roman_spellings(std::string_view word, std::size_t limit,
                                           std::size_t max_length = 25);

// What makes a normalised word no well-formed Bangla word, or empty when it
// is one: it must begin with a letter (or be a vowel sign alone), a vowel
// sign must follow a consonant, a virama must stand between two consonants
// (a non-joiner may follow it; অ্যা and এ্যা write the English short a), a
// nukta must follow a consonant that takes one, the candrabindu, anusvara
// and visarga must follow a letter or a vowel sign, and nothing but Bangla
// letters, signs and U+200C may stand in it.
std::string_view word_fault(std::string_view word);
inline bool is_valid_bangla_word(std::string_view word) { return word_fault(word).empty(); }

}  // namespace kiv::data
