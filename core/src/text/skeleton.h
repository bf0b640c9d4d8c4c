// Consonant skeletons: the consonant classes of a word in order, with
// vowels and signs left out, so that a roman input with the wrong vowels
// still finds the words it meant. Both functions give lower-case ASCII
// class letters, with runs of one class collapsed.
#pragma once

#include <string>
#include <string_view>

namespace kiv::core {

// The skeleton of Bangla text (UTF-8): বাংলাদেশ gives "bnlds".
std::string consonant_skeleton(std::string_view text);

// The skeleton of roman text: Bangladesh gives "bnlds".
std::string roman_skeleton(std::string_view text);

// Whether the roman text and the Bangla word both start with a vowel, or
// neither does.
bool vowel_start_agrees(std::string_view roman, std::string_view word);

}  // namespace kiv::core
