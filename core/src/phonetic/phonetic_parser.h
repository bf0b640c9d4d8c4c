// The phonetic parser: turns roman text into Bangla by the rules of a
// phonetic rule document (core/src/records/rule_file.h).
//
// Normal mode gives Bangla text; it backs the marked text of a phonetic
// composition and every plain conversion. Pattern mode gives the text of a
// regular expression that the suggestion engine matches dictionary words
// against: every replacement is followed by kConjunctSuffix, and input
// letters of the case-sensitive set are removed before matching.
//
// Matching works on UTF-16 units of the prepared input. At each position the
// first pattern, in document order, whose find begins there wins (there is
// no longest-match search); its first rule whose conditions all hold gives
// the replacement instead of the pattern's own. Input that no pattern takes
// passes through in its prepared form.
//
// A parser is immutable once built: any number of threads may use one at the
// same time without a lock. Conversion cannot fail and allocates only the
// prepared input and the output, never per character.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/src/base/result.h"

namespace kiv::core {

// Appended after every replacement in pattern mode: an optional virama with
// য, ব or ম, an optional virama, then an optional ৃ or ঁ.
inline constexpr std::string_view kConjunctSuffix =
    "(\u09CD[\u09AF\u09AC\u09AE])?(\u09CD?)([\u09C3\u0981]?)";

class PhoneticParser {
 public:
  bool pattern_mode() const { return pattern_mode_; }

 private:
  friend Result<PhoneticParser> parse_rule_file(std::string_view text, bool pattern_mode);
  friend std::u16string prepare_phonetic(const PhoneticParser& parser, std::string_view text);
  friend std::string parse_phonetic(const PhoneticParser& parser, std::string_view text);

  enum class Scope : uint8_t { Punctuation, Vowel, Consonant, Exact };
  struct Condition {
    uint32_t value_begin = 0;  // into units_
    uint32_t value_length = 0;
    bool suffix = false;
    bool negated = false;
    Scope scope = Scope::Punctuation;
  };
  struct Rule {
    uint32_t conditions_begin = 0;  // into conditions_
    uint32_t conditions_end = 0;
    uint32_t replace_begin = 0;  // into texts_
    uint32_t replace_length = 0;
  };
  struct Pattern {
    uint32_t find_length = 0;
    uint32_t replace_begin = 0;  // into texts_
    uint32_t replace_length = 0;
    uint32_t rules_begin = 0;  // into rules_
    uint32_t rules_end = 0;
  };
  // A trie over the finds. A node stands for one find prefix; `pattern` is
  // the earliest pattern (in document order) whose whole find it is.
  static constexpr uint32_t kNoPattern = UINT32_MAX;
  struct Node {
    uint32_t edges_begin = 0;  // into edges_, sorted by unit
    uint32_t edges_end = 0;
    uint32_t pattern = kNoPattern;
  };
  struct Edge {
    char16_t unit = 0;
    uint32_t node = 0;
  };
  static constexpr uint8_t kVowel = 1;
  static constexpr uint8_t kConsonant = 2;
  static constexpr uint8_t kCaseSensitive = 4;

  uint8_t set_bits(char16_t unit) const;
  uint32_t child(const Node& node, char16_t unit) const;
  const Pattern* find_at(std::u16string_view s, size_t p) const;
  bool holds(const Condition& c, std::u16string_view s, size_t p, size_t e) const;
  std::string_view replacement(const Pattern& pattern, std::u16string_view s, size_t p,
                               size_t e) const;
  void prepare_into(std::string_view text, std::u16string& s) const;

  // At each position the walk down the trie meets every find that stands
  // there, and the earliest of them in document order wins; the walk is as
  // long as the longest find, whatever the number of patterns. The first
  // unit is looked up in a direct table for ASCII (0: no find begins so).
  std::vector<Pattern> patterns_;  // in document order
  std::vector<Rule> rules_;
  std::vector<Condition> conditions_;
  std::u16string units_;  // every condition value, back to back
  std::string texts_;     // every replacement, back to back
  std::vector<Node> nodes_;  // nodes_[0] is the root
  std::vector<Edge> edges_;
  std::array<uint32_t, 128> ascii_first_{};
  // Set membership (kVowel | kConsonant | kCaseSensitive) of each unit.
  std::array<uint8_t, 128> ascii_sets_{};
  std::vector<std::pair<char16_t, uint8_t>> other_sets_;
  bool pattern_mode_ = false;
};

// Builds a parser from a rule document, or gives the document's reading
// error unchanged. Patterns whose find is empty are dropped.
Result<PhoneticParser> parse_rule_file(std::string_view text, bool pattern_mode);

// The UTF-16 units that the patterns are matched against. Each unit (a
// character beyond U+FFFF gives two) is folded A-Z to a-z, unless its folded
// form is in the case-sensitive set: then normal mode keeps it as typed and
// pattern mode drops it. Malformed UTF-8 bytes read as U+FFFD.
std::u16string prepare_phonetic(const PhoneticParser& parser, std::string_view text);

// The converted text (UTF-8). Any text, the empty one included, converts.
std::string parse_phonetic(const PhoneticParser& parser, std::string_view text);

// The built-in phonetic rule document ("phonetic.json").
std::string_view phonetic_rules_document();

// The process-wide normal-mode parser of the built-in document, built on
// first use (concurrent first callers wait for the one build) and kept until
// the process ends. The built-in document always parses; if it ever did not,
// the process ends with the message "rules".
const PhoneticParser& builtin_phonetic_parser();

namespace embedded {
std::span<const std::uint8_t> phonetic_rules();
}  // namespace embedded

}  // namespace kiv::core
