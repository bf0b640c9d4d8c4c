#include "core/src/suggest/affixes.h"

#include "core/src/base/utf.h"

namespace kiv::core {

// ASCII letters are single bytes that never occur inside a multi-byte UTF-8
// sequence, so cutting at their byte positions cuts between characters.
RomanAffixes split_affixes(std::string_view roman) {
  size_t first = roman.size();
  size_t last = 0;
  for (size_t i = 0; i < roman.size(); ++i) {
    if (!is_ascii_letter(static_cast<unsigned char>(roman[i]))) continue;
    if (first == roman.size()) first = i;
    last = i;
  }
  if (first == roman.size()) return {std::string(roman), {}, {}};
  return {std::string(roman.substr(0, first)), std::string(roman.substr(first, last + 1 - first)),
          std::string(roman.substr(last + 1))};
}

bool has_ascii_capital(std::string_view text) {
  for (char c : text) {
    if (c >= 'A' && c <= 'Z') return true;
  }
  return false;
}

}  // namespace kiv::core
