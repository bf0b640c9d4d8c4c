// Spelling-fix lists, the fixes they give, and the small Bangla text tools
// around them.
//
// A fixes text holds one fix per line, the wrong spelling, a TAB and the
// standard spelling; lines beginning with "#" are comments.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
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

// The standard spellings of known misspellings, as the suggestion engine
// marks and replaces them and the spell checker rejects them. Immutable
// once made; any thread may use it.
class SpellingFixes {
 public:
  // Whether a fixed word is in the dictionary (the table of its first
  // letter).
  using InDictionary = std::function<bool(std::string_view word)>;

  SpellingFixes() = default;
  // A later fix of the same wrong spelling replaces an earlier one.
  // `bangla_suffixes` are the suffixes a fixed stem may carry.
  SpellingFixes(const std::vector<SpellingFix>& fixes,
                std::unordered_set<std::string> bangla_suffixes);

  bool empty() const { return fixes_.empty(); }
  // The standard spelling of a nukta-normalised word that is listed as
  // wrong, or whose first two or more characters are (a stem of a word of
  // three or more): the fixed stem with the rest, when the rest is a Bangla
  // suffix, or else is at least two characters and makes a dictionary word.
  // A rest that begins with য় is never split off. None otherwise.
  std::optional<std::string> fix(std::string_view word, const InDictionary& in_dictionary) const;

 private:
  std::unordered_map<std::string, std::string> fixes_;  // wrong to right
  std::unordered_set<std::string> bangla_suffixes_;
};

// The name of the dictionary table that holds the words beginning with the
// letter (অ "a", ক "k", ৎ "khandatta", য় "y", ...), or none for vowel signs,
// other signs, ঌ and every character that begins no table.
std::optional<std::string_view> bangla_letter_roman(char32_t letter);

}  // namespace kiv::core
