/*
 * Scores how far a candidate lies from a plain conversion and attaches a suffix to a stem, working
 * on whole characters so that no UTF-8 sequence is cut.
 */
#include "core/src/suggest/candidates.h"

#include <algorithm>
#include <vector>

#include "core/src/base/utf.h"
#include "core/src/text/bangla_chars.h"

namespace kiv::core {
namespace {

bool is_independent_vowel(char32_t c) {
  return (c >= 0x0985 && c <= 0x098C) || c == 0x098F || c == 0x0990 || c == 0x0993 || c == 0x0994 ||
         c == 0x09E1;
}

}  // namespace

// Edit distance kept in a single row: row[j] is the cost of turning the plain characters read so
// far into the first j candidate characters. Turning আমিই into আমি drops one character and gives
// 1.5; the other way round adds one and gives 1.
float typing_distance(std::u32string_view plain, std::u32string_view candidate) {
  std::vector<float> row(candidate.size() + 1);
  for (size_t j = 0; j <= candidate.size(); ++j) row[j] = static_cast<float>(j);
  for (size_t i = 1; i <= plain.size(); ++i) {
    // The value up and to the left is overwritten as the row fills, so it is carried in diagonal.
    float diagonal = row[0];
    row[0] = 1.5f * static_cast<float>(i);
    for (size_t j = 1; j <= candidate.size(); ++j) {
      const float above = row[j];
      const float substitute = diagonal + (plain[i - 1] == candidate[j - 1] ? 0.0f : 1.0f);
      row[j] = std::min({row[j - 1] + 1.0f, above + 1.5f, substitute});
      diagonal = above;
    }
  }
  return row[candidate.size()];
}

std::string join_suffix(std::string_view stem, std::string_view suffix) {
  std::string out;
  if (stem.empty() || suffix.empty()) {
    out.append(stem).append(suffix);
    return out;
  }
  const size_t last_start = scalar_start_before(stem, stem.size());
  const char32_t last = last_scalar(stem);
  size_t pos = 0;
  const char32_t first = decode_utf8(suffix, pos);
  // Tested before the two consonant cases; here the stem stays whole and a letter is put between.
  if ((is_independent_vowel(last) || is_vowel_sign(last)) && is_vowel_sign(first)) {
    out.append(stem);
    append_utf8(out, 0x09DF);
  } else if (last == 0x0982) {
    out.append(stem.substr(0, last_start));
    append_utf8(out, 0x0999);
  } else if (last == 0x09CE) {
    out.append(stem.substr(0, last_start));
    append_utf8(out, 0x09A4);
  } else {
    out.append(stem);
  }
  out.append(suffix);
  return out;
}

}  // namespace kiv::core
