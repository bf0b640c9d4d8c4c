// Unicode Bangla to the legacy Bijoy font encoding, where every character
// of the result stands for one glyph code of a Bijoy font.
//
// The conversion is a fixed pipeline of passes over the text's code points:
// split vowels, visual order of pre-base vowel signs and reph, glyph
// variants picked from the neighbouring characters, conjunct glyphs and a
// final one-for-one mapping. Characters without a mapping (Latin text,
// other scripts, rare Bangla signs) are kept as they are. Every pass is
// linear in the text, so whole documents convert in time proportional to
// their length. Pure and thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace kiv::core {

// Converts UTF-8 text; malformed bytes become U+FFFD first.
std::string unicode_to_bijoy(std::string_view text);
std::u32string unicode_to_bijoy(std::u32string text);

}  // namespace kiv::core
