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

// Whether the word is a well-formed Bangla word: it begins with a letter
// (or is a vowel sign alone), every sign follows what it can follow, and it
// holds no digit, punctuation or other script.
bool is_valid_bangla_word(std::string_view word);

}  // namespace kiv::data
