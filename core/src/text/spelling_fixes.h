// Spelling-fix lists and the small Bangla text tools around them.
//
// A fixes text holds one fix per line, the wrong spelling, a TAB and the
// standard spelling; lines beginning with "#" are comments.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kiv::core {

// Both sides trimmed and nukta-normalised, neither empty, never equal.
struct SpellingFix {
  std::string wrong;
  std::string right;

  bool operator==(const SpellingFix&) const = default;
};

// Writes the letters that some texts spell with a separate nukta as their
// one-character forms: ব + nukta as র, ড + nukta as ড়, ঢ + nukta as ঢ় and
// য + nukta as য়. A nukta after any other letter stays.
std::string normalize_nukta(std::string_view text);

// The fixes of a text in line order. Never fails: a line without a TAB, a
// fix with an empty side and a fix whose sides are equal are skipped. Lines
// end at LF, a CR before it dropped.
std::vector<SpellingFix> parse_spelling_fixes(std::string_view text);

// The name of the dictionary table that holds the words beginning with the
// letter (অ "a", ক "k", ৎ "khandatta", য় "y", ...), or none for vowel signs,
// other signs, ঌ and every character that begins no table.
std::optional<std::string_view> bangla_letter_roman(char32_t letter);

}  // namespace kiv::core
