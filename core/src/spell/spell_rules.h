// The spell checker's roman spelling patterns: the in-memory form of the
// built-in rule document "spell-regex.json", the roman key of a Bangla word
// and the regular expression that a key stands for.
//
// Rules are read once per process and are then read-only; every function
// here is pure and may run on any thread.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/src/base/result.h"

namespace kiv::core {

namespace embedded {
std::span<const std::uint8_t> spell_regex_json();
}  // namespace embedded

struct SpellRow {
  std::string piece;  // roman letters, beginning with the row's letter
  std::string regex;
};

struct SpellRules {
  std::string inject;   // appended after every piece
  std::string o_first;  // the piece o where a word opens
  std::string r_first;  // the piece r where a word opens
  // (dictionary table, gate letters) in document order.
  std::vector<std::pair<std::string, std::string>> gates;
  // Digit character (a one-character key) to its regex.
  std::map<char32_t, std::string> digits;
  // Rows of each letter 'a' to 'z', in document order: the first row whose
  // piece fits wins.
  std::map<char32_t, std::vector<SpellRow>> letters;
};

// Reads a rule document: unknown keys are skipped; a missing key, a key
// given twice or a member of the wrong type is an error.
Result<SpellRules> read_spell_rules(std::string_view text);

// The built-in document, read once. A fault in it is a fault of the
// program: the process ends with the message "spell-regex.json".
const SpellRules& builtin_spell_rules();

// The roman key of a Bangla word: only the letters a to z and digits.
std::string romanize_word(std::string_view word);

// The next character of `text` from `pos`, skipping the characters that
// mean something to a regular expression (and a few more), or none at the
// end. Advances `pos`.
std::optional<char32_t> next_pattern_char(std::string_view text, size_t& pos);

// The regular expression of a roman key (not anchored). Fails only when a
// letter has no row that fits, which the built-in rules never allow.
Result<std::string> build_pattern(const SpellRules& rules, std::string_view key);

}  // namespace kiv::core
