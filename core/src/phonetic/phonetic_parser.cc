/*
 * Converts typed text by rules: at each position a trie finds the pattern, the units around the
 * match choose its replacement, and units no pattern takes are copied through. parse_rule_file
 * compiles the rule document into flat arrays that refer to each other by index, and parsing then
 * only reads them. Input is first prepared as case-folded UTF-16; patterns and conditions both
 * look at that prepared text, not at output already written. Where several finds match at one
 * position, the earliest in the document wins, not the longest.
 */
#include "core/src/phonetic/phonetic_parser.h"

#include <algorithm>
#include <map>

#include "core/src/base/builtin.h"
#include "core/src/base/le_bytes.h"
#include "core/src/base/unicode.h"
#include "core/src/base/utf.h"
#include "core/src/records/rule_file.h"

namespace kiv::core {

namespace {

// Folds ASCII capitals only and keeps one unit as one unit.
inline char16_t fold(char16_t unit) {
  return (unit >= u'A' && unit <= u'Z') ? static_cast<char16_t>(unit + 32) : unit;
}

// Condition values are a unit or two long: a plain loop beats a memcmp call.
inline bool same_units(const char16_t* a, const char16_t* b, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// The flag is a text: true or yes in any letter case negates, an absent or different value does
// not.
bool negates(const std::optional<std::string>& negative) {
  if (!negative) return false;
  const std::string upper = to_upper_full(*negative);
  return upper == "TRUE" || upper == "YES";
}

// A binary search, so `sorted` must be in ascending unit order; parse_rule_file sorts other_sets_
// as its last step for this.
template <class T>
const T* find_unit(const std::vector<std::pair<char16_t, T>>& sorted, char16_t unit) {
  auto it = std::lower_bound(sorted.begin(), sorted.end(), unit,
                             [](const auto& entry, char16_t u) { return entry.first < u; });
  return (it != sorted.end() && it->first == unit) ? &it->second : nullptr;
}

}  // namespace

// A unit can belong to several sets at once, hence a bit mask; 0 means it is in none.
inline uint8_t PhoneticParser::set_bits(char16_t unit) const {
  if (unit < 0x80) return ascii_sets_[unit];
  if (other_sets_.empty()) return 0;
  const uint8_t* bits = find_unit(other_sets_, unit);
  return bits ? *bits : 0;
}

// Returns 0 for no child, which is unambiguous because node 0 is the root and no edge leads to it.
// Edges are sorted by unit, so the scan stops at the first one that is not smaller.
inline uint32_t PhoneticParser::child(const Node& node, char16_t unit) const {
  for (uint32_t i = node.edges_begin; i < node.edges_end; ++i) {
    if (edges_[i].unit >= unit) return edges_[i].unit == unit ? edges_[i].node : 0;
  }
  return 0;
}

// The first pattern, in document order, whose find stands at s[p].
inline const PhoneticParser::Pattern* PhoneticParser::find_at(std::u16string_view s,
                                                              size_t p) const {
  const char16_t first = s[p];
  uint32_t node = first < 0x80 ? ascii_first_[first] : child(nodes_[0], first);
  if (node == 0) return nullptr;
  // The minimum works only while kNoPattern is greater than every pattern index.
  uint32_t best = nodes_[node].pattern;
  for (size_t q = p + 1; q < s.size(); ++q) {
    // The walk goes on after a hit, since a longer find may stand earlier in the document. If "a"
    // is pattern 5 and "aa" pattern 3, the text "aa" gives 3; with the numbers swapped, "a" wins
    // and the second letter is matched on its own.
    node = child(nodes_[node], s[q]);
    if (node == 0) break;
    best = std::min(best, nodes_[node].pattern);
  }
  return best == kNoPattern ? nullptr : &patterns_[best];
}

// The found text is s[p, e).
inline bool PhoneticParser::holds(const Condition& c, std::u16string_view s, size_t p, size_t e) const {
  bool found = false;
  if (c.scope == Scope::Exact) {
    const char16_t* value = units_.data() + c.value_begin;
    const size_t length = c.value_length;
    // With e = 2 and a value of one unit, an input of three units fails because 2 + 1 < 3 is
    // false; with four units the value is compared.
    if (c.suffix) {
      // Strict on purpose: a value that would end exactly at the end of the
      // input is not found (typing "rrr" relies on it).
      found = e + length < s.size() && same_units(s.data() + e, value, length);
    } else {
      // The length test comes first, since p - length would otherwise wrap around. Unlike a
      // suffix, a prefix may reach right to the edge of the input.
      found = p >= length && same_units(s.data() + p - length, value, length);
    }
  } else {
    // Without a neighbour the bits are 0, so the start and the end of the text count as
    // punctuation, like any unit that is neither vowel nor consonant.
    const bool has_neighbour = c.suffix ? e < s.size() : p > 0;
    // The neighbour is folded again because the prepared text keeps capitals of case-sensitive
    // letters.
    const uint8_t bits = has_neighbour ? set_bits(fold(c.suffix ? s[e] : s[p - 1])) : 0;
    switch (c.scope) {
      case Scope::Vowel: found = (bits & kVowel) != 0; break;
      case Scope::Consonant: found = (bits & kConsonant) != 0; break;
      default: found = (bits & (kVowel | kConsonant)) == 0; break;
    }
  }
  return found != c.negated;
}

std::string_view PhoneticParser::replacement(const Pattern& pattern, std::u16string_view s,
                                             size_t p, size_t e) const {
  for (uint32_t r = pattern.rules_begin; r < pattern.rules_end; ++r) {
    const Rule& rule = rules_[r];
    // A rule without conditions holds at once and so hides the rules after it and the pattern's
    // own replacement.
    bool all = true;
    for (uint32_t c = rule.conditions_begin; c < rule.conditions_end && all; ++c) {
      all = holds(conditions_[c], s, p, e);
    }
    if (all) return std::string_view(texts_).substr(rule.replace_begin, rule.replace_length);
  }
  return std::string_view(texts_).substr(pattern.replace_begin, pattern.replace_length);
}

Result<PhoneticParser> parse_rule_file(std::string_view text, bool pattern_mode) {
  Result<RuleFile> file = read_rule_file(text);
  if (!file) return file.take_error();

  PhoneticParser parser;
  parser.pattern_mode_ = pattern_mode;
  // Both helpers return the offset from before the append. Offsets stay right when the pool grows
  // and moves, where pointers would not.
  auto add_text = [&parser](const std::string& t) {
    const auto begin = static_cast<uint32_t>(parser.texts_.size());
    parser.texts_ += t;
    return begin;
  };
  auto add_units = [&parser](const std::u16string& u) {
    const auto begin = static_cast<uint32_t>(parser.units_.size());
    parser.units_ += u;
    return begin;
  };

  // The map keeps children in unit order, which the flattened edges need. `trie` and `ends` grow
  // together, one entry per node.
  std::vector<std::map<char16_t, size_t>> trie(1);  // children of each node
  std::vector<uint32_t> ends{PhoneticParser::kNoPattern};
  for (const FilePattern& fp : file->patterns) {
    const std::u16string find = utf8_to_utf16(fp.find);
    // An empty find covers no units, so it is dropped before it gets an index, texts or rules.
    if (find.empty()) continue;
    PhoneticParser::Pattern pattern;
    pattern.find_length = static_cast<uint32_t>(find.size());
    size_t node = 0;
    for (char16_t unit : find) {
      // trie.size() is the index a new node will get; an existing child is left alone. The finds
      // "a" and "ab" share node 1 and the second adds node 2. The index is copied out of `it`
      // before emplace_back, which may move the maps.
      const auto [it, added] = trie[node].emplace(unit, trie.size());
      const size_t next = it->second;
      if (added) {
        trie.emplace_back();
        ends.push_back(PhoneticParser::kNoPattern);
      }
      node = next;
    }
    // A later pattern with the same find is never reached.
    if (ends[node] == PhoneticParser::kNoPattern) {
      ends[node] = static_cast<uint32_t>(parser.patterns_.size());
    }
    pattern.replace_begin = add_text(fp.replace);
    pattern.replace_length = static_cast<uint32_t>(fp.replace.size());
    // Rules of one pattern are appended in one run, and so are the conditions of one rule, so a
    // begin and an end index describe each group.
    pattern.rules_begin = static_cast<uint32_t>(parser.rules_.size());
    for (const FileRule& fr : fp.rules.value_or(std::vector<FileRule>{})) {
      PhoneticParser::Rule rule;
      rule.conditions_begin = static_cast<uint32_t>(parser.conditions_.size());
      for (const FileMatch& m : fr.matches) {
        PhoneticParser::Condition c;
        const std::u16string value = utf8_to_utf16(m.value.value_or(""));
        c.value_begin = add_units(value);
        c.value_length = static_cast<uint32_t>(value.size());
        // Any type other than "suffix" is handled as a prefix.
        c.suffix = m.type == "suffix";
        std::string_view scope = m.scope;
        c.negated = negates(m.negative);
        // A leading ! sets the flag rather than flipping it, so together with a true `negative`
        // the condition stays negated. What is left of the scope, if not one of the three names
        // below, means punctuation.
        if (!scope.empty() && scope.front() == '!') {
          c.negated = true;
          scope.remove_prefix(1);
        }
        c.scope = scope == "vowel"       ? PhoneticParser::Scope::Vowel
                  : scope == "consonant" ? PhoneticParser::Scope::Consonant
                  : scope == "exact"     ? PhoneticParser::Scope::Exact
                                         : PhoneticParser::Scope::Punctuation;
        parser.conditions_.push_back(c);
      }
      rule.conditions_end = static_cast<uint32_t>(parser.conditions_.size());
      rule.replace_begin = add_text(fr.replace);
      rule.replace_length = static_cast<uint32_t>(fr.replace.size());
      parser.rules_.push_back(rule);
    }
    pattern.rules_end = static_cast<uint32_t>(parser.rules_.size());
    parser.patterns_.push_back(pattern);
  }

  // Flatten the trie: each node's edges stand together, sorted by unit.
  parser.nodes_.resize(trie.size());
  for (size_t node = 0; node < trie.size(); ++node) {
    PhoneticParser::Node& flat = parser.nodes_[node];
    flat.pattern = ends[node];
    flat.edges_begin = static_cast<uint32_t>(parser.edges_.size());
    for (const auto& [unit, next] : trie[node]) {
      parser.edges_.push_back({unit, static_cast<uint32_t>(next)});
      // Copies the root's ASCII edges into a direct table, so find_at need not scan them for the
      // first unit; it reads 0 there as no edge.
      if (node == 0 && unit < 0x80) parser.ascii_first_[unit] = static_cast<uint32_t>(next);
    }
    flat.edges_end = static_cast<uint32_t>(parser.edges_.size());
  }

  auto add_set = [&parser](const std::string& members, uint8_t bit) {
    for (char16_t unit : utf8_to_utf16(members)) {
      if (unit < 0x80) {
        parser.ascii_sets_[unit] |= bit;
        continue;
      }
      // The list is still unsorted while it is being filled, so this search is linear and
      // find_unit cannot serve yet.
      auto it = std::find_if(parser.other_sets_.begin(), parser.other_sets_.end(),
                             [unit](const auto& entry) { return entry.first == unit; });
      if (it == parser.other_sets_.end()) parser.other_sets_.emplace_back(unit, bit);
      else it->second |= bit;
    }
  };
  add_set(file->vowel, PhoneticParser::kVowel);
  add_set(file->consonant, PhoneticParser::kConsonant);
  add_set(file->casesensitive, PhoneticParser::kCaseSensitive);
  std::sort(parser.other_sets_.begin(), parser.other_sets_.end());
  return parser;
}

// A letter whose folded form is in the case-sensitive set is kept as typed, or dropped in pattern
// mode; every other unit is folded. With only "o" in the set, "OI" becomes "Oi", and just "i" in
// pattern mode.
void PhoneticParser::prepare_into(std::string_view text, std::u16string& s) const {
  // A UTF-8 text never has more UTF-16 units than bytes.
  s.resize(text.size());
  // Writes through a bare pointer with no bounds check, which relies on the resize above.
  char16_t* out = s.data();
  auto take = [&](char16_t unit) {
    const char16_t folded = fold(unit);
    if (set_bits(folded) & kCaseSensitive) {
      if (!pattern_mode_) *out++ = unit;
    } else {
      *out++ = folded;
    }
  };
  for (size_t pos = 0; pos < text.size();) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
      take(byte);
      ++pos;
      continue;
    }
    const char32_t c = decode_utf8(text, pos);
    if (c > 0xFFFF) {
      // Splits a character above U+FFFF into two surrogates: U+1F600 less 0x10000 is 0xF600, which
      // gives 0xD83D and 0xDE00.
      take(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      take(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      take(static_cast<char16_t>(c));
    }
  }
  // Cuts off the tail left over when units were dropped or a character took more bytes than units.
  s.resize(static_cast<size_t>(out - s.data()));
}

std::u16string prepare_phonetic(const PhoneticParser& parser, std::string_view text) {
  std::u16string s;
  parser.prepare_into(text, s);
  return s;
}

std::string parse_phonetic(const PhoneticParser& parser, std::string_view text) {
  std::u16string prepared;
  parser.prepare_into(text, prepared);
  const std::u16string_view s = prepared;
  std::string out;
  // Bangla characters take three bytes each in UTF-8; this is only a first size, and the string
  // still grows when needed.
  out.reserve(text.size() * 3 + 16);
  size_t pending = 0;  // start of the units that no pattern took
  size_t p = 0;
  while (p < s.size()) {
    const PhoneticParser::Pattern* found = parser.find_at(s, p);
    if (!found) {
      // Only p moves; `pending` stays, so the skipped units remain visible to conditions and are
      // copied in one piece later.
      ++p;
      continue;
    }
    const size_t e = p + found->find_length;
    // The skipped units go out before the replacement to keep the text in order. If only the
    // second of two units matches, pending is 0, p is 1 and e is 2: unit 0 is copied, then the
    // replacement follows.
    append_utf8(out, s.substr(pending, p - pending));
    out += parser.replacement(*found, s, p, e);
    if (parser.pattern_mode_) out += kConjunctSuffix;
    p = e;
    pending = e;
  }
  // Copies what follows the last match; after a match that ends the text this is empty.
  append_utf8(out, s.substr(pending));
  return out;
}

std::string_view phonetic_rules_document() {
  return as_chars(embedded::phonetic_rules());
}

const PhoneticParser& builtin_phonetic_parser() {
  // Built on the first call and then shared as const, with pattern mode off, so case-sensitive
  // letters are kept and no suffix is added.
  static const PhoneticParser parser =
      builtin_or_fault("phonetic rules", parse_rule_file(phonetic_rules_document(), false));
  return parser;
}

}  // namespace kiv::core
