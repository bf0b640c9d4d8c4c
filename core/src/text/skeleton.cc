/*
 * Bangla and roman spellings are reduced to the same small alphabet of class letters, so that the
 * two results can be compared directly. Each side maps its own characters, and both append through
 * one helper that drops classless characters and collapses runs. A change to one mapping therefore
 * needs a matching change in the other. The vowel check covers what the skeletons lose, namely
 * whether a word opens with a vowel.
 */
#include "core/src/text/skeleton.h"

#include "core/src/base/utf.h"
#include "core/src/text/bangla_chars.h"

namespace kiv::core {

namespace {

constexpr char32_t kYa = 0x09AF;

// Sounds that roman typing tends to merge share a class, such as aspirated with plain and dental
// with retroflex. The anusvara counts as n and the vowel ঋ with its sign as r; য় has no class,
// just as roman y has none.
char consonant_class(char32_t c) {
  switch (c) {
    case 0x0995: case 0x0996: return 'k';
    case 0x0997: case 0x0998: return 'g';
    case 0x099A: case 0x099B: return 'c';
    case 0x099C: case 0x099D: case kYa: return 'j';
    case 0x099F: case 0x09A0: case 0x09A4: case 0x09A5: case 0x09CE: return 't';
    case 0x09A1: case 0x09A2: case 0x09A6: case 0x09A7: return 'd';
    case 0x0982: case 0x0999: case 0x099E: case 0x09A3: case 0x09A8: return 'n';
    case 0x09AA: case 0x09AB: return 'p';
    case 0x09AC: case 0x09AD: return 'b';
    case 0x09AE: return 'm';
    case 0x098B: case 0x09B0: case 0x09C3: case 0x09DC: case 0x09DD: return 'r';
    case 0x09B2: return 'l';
    case 0x09B6: case 0x09B7: case 0x09B8: return 's';
    case 0x09B9: return 'h';
    default: return 0;
  }
}

void append_class(std::string& out, char cls) {
  // The comparison is with the last class written, not the last character, so vowels between two
  // equal consonants do not keep them apart.
  if (cls != 0 && (out.empty() || out.back() != cls)) out.push_back(cls);
}

}  // namespace

std::string consonant_skeleton(std::string_view text) {
  std::string out;
  char32_t previous = 0;
  for (size_t pos = 0; pos < text.size();) {
    const char32_t c = decode_utf8(text, pos);
    // য after the virama is the য-phala, a sign rather than a consonant.
    if (!(c == kYa && previous == kHasanta)) append_class(out, consonant_class(c));
    // The raw character is remembered even when it has no class, so a non-joiner after the virama
    // makes the next য count as j.
    previous = c;
  }
  return out;
}

std::string roman_skeleton(std::string_view text) {
  std::string letters;
  // Other characters go before pairs are looked for, so "k-h" is read as "kh".
  for (char c : text) {
    if (is_ascii_letter(static_cast<unsigned char>(c))) letters.push_back(ascii_lower(c));
  }
  std::string out;
  for (size_t i = 0; i < letters.size();) {
    const char c = letters[i];
    const char next = i + 1 < letters.size() ? letters[i + 1] : 0;
    char cls = 0;
    size_t step = 1;
    switch (c) {
      case 'b': case 'c': case 'd': case 'g': case 'j': case 'k': case 'p': case 's': case 't':
        cls = c;
        // The h is taken in once only: "chhatro" reads ch as c, then a separate h, then t and r,
        // giving "chtr".
        if (next == 'h') step = 2;
        break;
      case 'r':
        cls = 'r';
        if (next == 'h') step = 2;
        break;
      case 'n':
        cls = 'n';
        if (next == 'g') step = 2;
        break;
      case 'v': cls = 'b'; break;
      case 'z': cls = 'j'; break;
      case 'q': cls = 'k'; break;
      case 'f': cls = 'p'; break;
      case 'x': cls = 's'; break;
      case 'h': case 'l': case 'm': cls = c; break;
      default: break;  // a, e, i, o, u, w, y
    }
    append_class(out, cls);
    i += step;
  }
  return out;
}

bool vowel_start_agrees(std::string_view roman, std::string_view word) {
  bool roman_vowel = false;
  if (!roman.empty()) {
    const char c = ascii_lower(roman.front());
    roman_vowel = c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u';
  }
  bool word_vowel = false;
  if (!word.empty()) {
    size_t pos = 0;
    const char32_t c = decode_utf8(word, pos);
    // Independent vowels only, ৠ lying apart from the rest; a vowel sign at the front does not
    // count.
    word_vowel = (c >= 0x0985 && c <= 0x0994) || c == 0x09E0;
  }
  return roman_vowel == word_vowel;
}

}  // namespace kiv::core
