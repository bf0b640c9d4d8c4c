/*
 * Parses the rule document into lookup tables, reduces a Bangla word to a coarse roman key and
 * expands such a key into a regular expression. The reader goes through the document section by
 * section and stops at the first fault, which it returns as an error. Keys merge letters of like
 * sound, so a misspelt word and the right one often share a key; the pattern built from that key
 * then widens it again to the possible spellings. Both directions walk by code point and consume
 * one or more characters per step.
 */
#include "core/src/spell/spell_rules.h"

#include "core/src/base/builtin.h"
#include "core/src/base/json.h"
#include "core/src/base/le_bytes.h"
#include "core/src/base/unicode.h"
#include "core/src/base/utf.h"
#include "core/src/text/bangla_chars.h"

namespace kiv::core {

namespace {


Error rule_error(std::string_view what) { return Error::invalid("spell rules: " + std::string(what)); }

// Rejects a member given twice and returns the members by key.
Result<std::map<std::string, const json::Value*>> members(const json::Value& object,
                                                         std::string_view where) {
  // Holds pointers into `object`, so the parsed document has to stay alive and unchanged while the
  // map is in use.
  std::map<std::string, const json::Value*> out;
  for (const auto& [key, value] : object.members) {
    // emplace refuses a key that is already there, which is how a repeated key shows up.
    if (!out.emplace(key, &value).second) {
      return rule_error(std::string(where) + " gives the key \"" + key + "\" twice");
    }
  }
  return out;
}

Result<std::string> string_member(const std::map<std::string, const json::Value*>& m,
                                  const std::string& key) {
  const auto it = m.find(key);
  if (it == m.end()) return rule_error("the key \"" + key + "\" is missing");
  if (!it->second->is_string()) return rule_error("\"" + key + "\" is not a string");
  return it->second->string;
}

// The one character of a key such as "a" or "7", or none.
std::optional<char32_t> single_char(std::string_view key) {
  size_t pos = 0;
  if (key.empty()) return std::nullopt;
  // decode_utf8 moves `pos` past one character; if that is not the end of the key, a second
  // character follows.
  const char32_t c = decode_utf8(key, pos);
  if (pos != key.size()) return std::nullopt;
  return c;
}

Result<std::pair<std::string, std::string>> string_pair(const json::Value& v, std::string_view where) {
  // The size is tested before the items are indexed, so a short list is an error and not an access
  // past its end.
  if (!v.is_array() || v.items.size() != 2 || !v.items[0].is_string() || !v.items[1].is_string()) {
    return rule_error(std::string(where) + " holds an item that is not a pair of strings");
  }
  return std::pair{v.items[0].string, v.items[1].string};
}

bool is_ascii_alnum(char32_t c) { return is_ascii_letter(c) || (c >= '0' && c <= '9'); }

}  // namespace

Result<SpellRules> read_spell_rules(std::string_view text) {
  auto doc = json::parse(text);
  if (!doc) return rule_error(doc.error().detail);
  if (!doc->is_object()) return rule_error("the document is not an object");
  auto top = members(*doc, "the document");
  if (!top) return top.take_error();
  SpellRules rules;
  // Each required string goes straight to its place in the rules; string_member reports a missing
  // key and a wrong type separately.
  for (auto [key, out] : {std::pair{"inject", &rules.inject}, std::pair{"oFirst", &rules.o_first},
                          std::pair{"rFirst", &rules.r_first}}) {
    auto s = string_member(*top, key);
    if (!s) return s.take_error();
    *out = std::move(*s);
  }

  const auto digits = top->find("digits");
  if (digits == top->end()) return rule_error("the key \"digits\" is missing");
  if (!digits->second->is_object()) return rule_error("\"digits\" is not an object");
  auto digit_members = members(*digits->second, "\"digits\"");
  if (!digit_members) return digit_members.take_error();
  for (const auto& [key, value] : *digit_members) {
    // The type is checked before the key, so a value that is not a string fails the document even
    // under a key that would be dropped.
    if (!value->is_string()) return rule_error("the digit \"" + key + "\" is not a string");
    // A key of more than one character can never match a character.
    if (const auto c = single_char(key)) rules.digits[*c] = value->string;
  }

  const auto letters = top->find("letters");
  if (letters == top->end()) return rule_error("the key \"letters\" is missing");
  if (!letters->second->is_object()) return rule_error("\"letters\" is not an object");
  auto letter_members = members(*letters->second, "\"letters\"");
  if (!letter_members) return letter_members.take_error();
  for (const auto& [key, value] : *letter_members) {
    if (!value->is_array()) return rule_error("the letter \"" + key + "\" is not a list");
    std::vector<SpellRow> rows;
    // Rows keep the order of the document, because build_pattern takes the first one that fits.
    for (const json::Value& item : value->items) {
      auto pair = string_pair(item, "the letter \"" + key + "\"");
      if (!pair) return pair.take_error();
      rows.push_back({std::move(pair->first), std::move(pair->second)});
    }
    if (const auto c = single_char(key)) rules.letters[*c] = std::move(rows);
  }

  const auto gates = top->find("gates");
  if (gates == top->end()) return rule_error("the key \"gates\" is missing");
  if (!gates->second->is_array()) return rule_error("\"gates\" is not a list");
  for (const json::Value& item : gates->second->items) {
    auto pair = string_pair(item, "\"gates\"");
    if (!pair) return pair.take_error();
    rules.gates.push_back(std::move(*pair));
  }
  return rules;
}

const SpellRules& builtin_spell_rules() {
  // A function-local static is initialised once, by the first caller, even when several threads
  // arrive together; later calls return the same object.
  static const SpellRules rules =
      builtin_or_fault("spelling patterns", read_spell_rules(as_chars(embedded::spell_regex_json())));
  return rules;
}

// Looks at each code point with up to two after it, and `used` says how many the step consumed.
// ক্ষমা: ক, hasanta and ষ give "kh" with used = 3, then ম gives "m" and া gives "a", so the key is
// "khma". Long and short vowels share a letter, as do শ, ষ and স.
std::string romanize_word(std::string_view word) {
  const std::u32string w = utf8_to_utf32(word);
  std::string key;
  // Reads as 0 past the end, which equals none of the letters compared, so looking ahead needs no
  // bounds checks.
  const auto at = [&](size_t i) -> char32_t { return i < w.size() ? w[i] : 0; };
  for (size_t i = 0; i < w.size();) {
    const char32_t c = w[i];
    size_t used = 1;
    switch (c) {
      case U'অ':
        // অ followed by the sign া gets the same key as the single letter আ.
        if (at(i + 1) == U'া') {
          key += 'a';
          used = 2;
        } else {
          key += 'o';
        }
        break;
      case U'ও': case U'ো': key += 'o'; break;
      case U'আ': case U'া': key += 'a'; break;
      case U'ই': case U'ঈ': case U'ি': case U'ী': key += 'i'; break;
      case U'উ': case U'ঊ': case U'ু': case U'ূ': key += 'u'; break;
      case U'ঋ': case U'ৃ': key += "ri"; break;
      case U'এ': case U'ে': key += 'e'; break;
      case U'ঐ': case U'ৈ': key += "oi"; break;
      case U'ঔ': case U'ৌ': key += "ou"; break;
      case U'ক':
        if (at(i + 1) == kHasanta && at(i + 2) == U'ষ') {
          key += "kh";
          used = 3;
        } else {
          key += 'k';
        }
        break;
      case U'খ': key += "kh"; break;
      case U'গ': key += 'g'; break;
      case U'ঘ': key += "gh"; break;
      case U'ং': case U'ঙ': case U'ঞ': case U'ণ': case U'ন': key += 'n'; break;
      case U'চ': case U'ছ': key += 'c'; break;
      case U'জ': case U'য':
        if (at(i + 1) == kHasanta && at(i + 2) == U'ঞ') {
          key += "gg";
          used = 3;
        } else {
          key += 'z';
        }
        break;
      case U'ঝ': key += "jh"; break;
      case U'ট': case U'ত': case U'\u09CE': key += 't'; break;
      case U'ঠ': case U'থ': key += "th"; break;
      case U'ড': case U'দ': key += 'd'; break;
      case U'ঢ': case U'ধ': key += "dh"; break;
      case U'প': key += 'p'; break;
      case U'ফ': key += "ph"; break;
      case U'ব': key += 'b'; break;
      case U'ভ': key += "bh"; break;
      case U'ম': key += 'm'; break;
      case U'র': case U'\u09DC': case U'\u09DD': key += 'r'; break;
      case U'ল': key += 'l'; break;
      case U'শ': case U'ষ': case U'স': key += 's'; break;
      case U'হ': key += 'h'; break;
      case U'\u09DF': key += 'y'; break;
      case kHasanta: {
        // A ব, ম or য phala leaves no letter of its own.
        const char32_t next = at(i + 1);
        // স্বামী: the hasanta takes the ব with it, leaving "sami". If another hasanta follows the
        // ব, ম or য, that letter is kept and the next round reads it as usual.
        if ((next == U'ব' || next == U'ম' || next == U'য') && at(i + 2) != kHasanta) used = 2;
        break;
      }
      default:
        // Bangla digits turn into ASCII ones. What is not listed, such as ঃ or a Latin letter,
        // adds nothing, so a word wholly in Latin letters has an empty key.
        if (c >= U'০' && c <= U'৯') key += char('0' + (c - U'০'));
        break;
    }
    i += used;
  }
  return key;
}

std::optional<char32_t> next_pattern_char(std::string_view text, size_t& pos) {
  static constexpr std::string_view kSkipped = "\\|()[]{}^$*+?.~!@#%&-_='\";<>/,:`";
  while (pos < text.size()) {
    const char32_t c = decode_utf8(text, pos);
    // The range test must come first: narrowing to char would fold U+097C onto 0x7C, the bar, and
    // wrongly skip it.
    if (c < 0x80 && kSkipped.find(char(c)) != std::string_view::npos) continue;
    return c;
  }
  return std::nullopt;
}

// Lowers and filters the whole key before matching pieces, so a piece may span a dropped
// character: "k-h" is read like "kh". An empty key gives an empty pattern.
Result<std::string> build_pattern(const SpellRules& rules, std::string_view key) {
  const std::string lowered = to_lower_full(key);
  std::u32string chars;
  size_t pos = 0;
  while (const auto c = next_pattern_char(lowered, pos)) chars.push_back(*c);

  std::string pattern;
  for (size_t i = 0; i < chars.size();) {
    const char32_t c = chars[i];
    size_t used = 1;
    if (const auto digit = rules.digits.find(c); digit != rules.digits.end()) {
      pattern += digit->second;
    } else if (const auto rows = rules.letters.find(c); rows != rules.letters.end()) {
      // A word opens at the start or after anything but an ASCII letter or digit. In "k r" the
      // space survives the filter, so r opens a word again.
      const bool opens_word = i == 0 || !is_ascii_alnum(chars[i - 1]);
      const SpellRow* fit = nullptr;
      // The first fitting row wins, so a longer piece has to stand before its own prefix: "kkh" is
      // taken whole only if its row comes before "k".
      for (const SpellRow& row : rows->second) {
        const std::u32string piece = utf8_to_utf32(row.piece);
        // compare clips the range at the end of `chars`, so a piece longer than what is left is
        // simply unequal.
        if (!piece.empty() && chars.compare(i, piece.size(), piece) == 0) {
          fit = &row;
          used = piece.size();
          break;
        }
      }
      // Reached by a character that has rows of which none fits; one without an entry in the table
      // is copied as it is further down.
      if (fit == nullptr) return Error::invalid("single-letter rule");
      // Only the bare pieces "o" and "r" have an opening form; a longer piece keeps its own regex
      // even at the start.
      if (opens_word && fit->piece == "o") {
        pattern += rules.o_first;
      } else if (opens_word && fit->piece == "r") {
        pattern += rules.r_first;
      } else {
        pattern += fit->regex;
      }
    } else {
      // Needs no escaping, since next_pattern_char has already dropped the characters special to a
      // regular expression.
      append_utf8(pattern, c);
    }
    // Follows literal characters and digits too, so "a b" yields inject three times.
    pattern += rules.inject;
    i += used;
  }
  return pattern;
}

}  // namespace kiv::core
