// Suggestions for one word: pattern candidates of its roman key (also for a
// stem before a known roman suffix), near misses within one edit (also for a
// stem before a known Bangla suffix), a visarga typed for a colon and the
// word split into two known words.
#include <algorithm>
#include <mutex>
#include <utility>

#include <re2/re2.h>

#include "core/src/base/unicode.h"
#include "core/src/base/utf.h"
#include "core/src/spell/spell_checker.h"

namespace kiv::core {

namespace {

// The bound on a compiled pattern, so that no key can exhaust memory.
constexpr std::int64_t kPatternMemory = 64 << 20;
// Longer patterns are not compiled: RE2 writes to the standard error,
// whatever its options say, about patterns far past any real word's.
constexpr size_t kMaxPatternBytes = 64 * 1024;
// Longer words get no suggestions: no Bangla word comes near, and each
// suggestion step costs more the longer the word (a pasted run of text
// without spaces).
constexpr size_t kMaxSuggestedLetters = 64;

// Three bytes in UTF-8; its size is what gets cut off to find the stem.
constexpr std::string_view kVisarga = "\u0983";

bool is_vowel_or_sign(char32_t c) {
  switch (c) {
    case U'অ': case U'আ': case U'ই': case U'ঈ': case U'উ': case U'ঊ': case U'ঋ': case U'ঌ':
    case U'এ': case U'ঐ': case U'ও': case U'ঔ': case U'া': case U'ি': case U'ী': case U'ু':
    case U'ূ': case U'ৃ': case U'ৄ': case U'ে': case U'ৈ': case U'ো': case U'ৌ': case U'ৠ':
    case U'ৡ': case U'ৢ': case U'ৣ':
      return true;
    default:
      return false;
  }
}

// Narrower than is_vowel_or_sign: independent vowels and the sign ো are left out, so a suffix that
// begins with one of them is joined without a য়.
bool is_suffix_sign(char32_t c) {
  switch (c) {
    case U'া': case U'ি': case U'ী': case U'ু': case U'ূ': case U'ৃ': case U'ৄ': case U'ে':
    case U'ৈ': case U'ৌ': case U'ৢ': case U'ৣ':
      return true;
    default:
      return false;
  }
}

// Byte offsets of each character, and the text's length at the end.
std::vector<size_t> char_starts(std::string_view text) {
  // Has one entry more than there are characters, so empty text gives {0} and `size() - 1` is a
  // character count that cannot wrap.
  std::vector<size_t> starts;
  for (size_t pos = 0; pos < text.size();) {
    starts.push_back(pos);
    decode_utf8(text, pos);
  }
  starts.push_back(text.size());
  return starts;
}

size_t char_count(std::string_view text) {
  size_t n = 0;
  // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), which avoids decoding the
  // text.
  for (const char b : text) n += (static_cast<unsigned char>(b) & 0xC0) != 0x80;
  return n;
}

}  // namespace

bool within_one_edit(std::u32string_view target, std::string_view candidate) {
  const size_t n = char_count(candidate);
  // Lengths two or more apart cannot be one edit apart. This turns away most of a long table scan
  // before any candidate is decoded; the larger size comes first in the subtraction because the
  // sizes are unsigned.
  if ((n > target.size() ? n - target.size() : target.size() - n) > 1) return false;
  const std::u32string c = utf8_to_utf32(candidate);
  // One linear walk: skip the common prefix, then the rest must agree after
  // one substitution, insertion or deletion.
  size_t i = 0;
  while (i < c.size() && i < target.size() && c[i] == target[i]) ++i;
  const std::u32string_view a = target.substr(std::min(i, target.size()));
  const std::u32string_view b = std::u32string_view(c).substr(i);
  // At equal length the first differing character is the substitution and the rest must agree. কলম
  // and খলম leave লম on both sides, a match; কলম and কমল leave ম against ল, so two swapped letters
  // count as two edits.
  if (a.size() == b.size()) return a.size() <= 1 || a.substr(1) == b.substr(1);
  // The longer side has one extra character at the first difference; without it the remainders
  // must be equal.
  if (a.size() > b.size()) return a.substr(1) == b;
  return b.substr(1) == a;
}

std::string join_word_parts(std::string_view stem, std::string_view suffix) {
  if (suffix.empty()) return std::string(stem);
  // Before any suffix, whatever it begins with, a final ং turns into ঙ (রং + ের gives রঙের) and a
  // final ৎ into ত.
  if (stem.ends_with("ং")) {
    return std::string(stem.substr(0, stem.size() - std::string_view("ং").size())) + "ঙ" + std::string(suffix);
  }
  if (stem.ends_with("\u09CE")) {
    return std::string(stem.substr(0, stem.size() - std::string_view("\u09CE").size())) + "ত" +
           std::string(suffix);
  }
  const std::u32string s = utf8_to_utf32(stem);
  size_t pos = 0;
  const char32_t first = decode_utf8(suffix, pos);
  // Two vowels would meet here, so a য় goes between them: খাতা + ের gives খাতায়ের, while খাতা +
  // দের is joined as it is.
  if (!s.empty() && is_vowel_or_sign(s.back()) && is_suffix_sign(first)) {
    return std::string(stem) + "\u09DF" + std::string(suffix);
  }
  return std::string(stem) + std::string(suffix);
}

std::vector<std::string> rank_suggestions(std::string_view word, const std::set<std::string>& candidates) {
  const std::u32string wc = utf8_to_utf32(word);
  const std::u32string wr = utf8_to_utf32(romanize_word(word));
  // Points at the strings inside `candidates`, which stays unchanged here, so only the results are
  // copied.
  std::vector<std::pair<std::uint64_t, const std::string*>> keyed;
  keyed.reserve(candidates.size());
  for (const std::string& c : candidates) {
    // One edit between roman keys weighs as much as nine in the spelling. For হাত, the candidate
    // হাট has the same key "hat" and scores 0 + 1 = 1, while হাথ has "hath" and scores 9 + 1 = 10,
    // so হাট comes first.
    const std::uint64_t key = 9ull * edit_distance(wr, utf8_to_utf32(romanize_word(c))) +
                              edit_distance(wc, utf8_to_utf32(c));
    keyed.emplace_back(key, &c);
  }
  // A stable sort over a set's order leaves equal scores in byte order, which makes the result
  // repeatable.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> out;
  out.reserve(keyed.size());
  for (const auto& [key, c] : keyed) out.push_back(*c);
  return out;
}

// Compiles the key's pattern once and tests it on the dictionary tables that may hold a match,
// then on the user's words. A key that gives no usable pattern yields an empty list. A word
// present in both sources comes out twice; suggest removes that by collecting into sets.
std::vector<std::string> SpellChecker::regex_candidates(std::string_view key) const {
  auto pattern = build_pattern(rules_, key);
  if (!pattern || pattern->size() > kMaxPatternBytes) return {};
  RE2::Options options;
  options.set_max_mem(kPatternMemory);
  options.set_log_errors(false);
  const RE2 re("^(?:" + *pattern + ")$", options);
  if (!re.ok()) return {};

  std::vector<std::string> out;
  if (!key.empty()) {
    size_t pos = 0;
    char32_t first = decode_utf8(key, pos);
    if (first >= 'A' && first <= 'Z') first += 'a' - 'A';
    std::string letter;
    append_utf8(letter, first);
    const Dictionary& dictionary = engine_->dictionary();
    for (const auto& [table, letters] : rules_.gates) {
      // Skips tables whose gate letters lack the key's first letter: the gate ("a", "aor") opens
      // table "a" to keys that begin with a, o or r.
      if (letters.find(letter) == std::string::npos) continue;
      const TableRange range = dictionary.table(table);
      for (std::uint32_t i = range.first; i < range.first + range.count; ++i) {
        const std::string_view w = dictionary.word(i);
        if (RE2::FullMatch(w, re)) out.emplace_back(w);
      }
    }
  }
  // User words can change while other threads read, so they are scanned under the shared lock. It
  // is taken only after the dictionary scan, which does not need it.
  std::shared_lock lock(words_lock_);
  for (const std::string& w : user_words_) {
    if (RE2::FullMatch(w, re)) out.push_back(w);
  }
  return out;
}

std::vector<std::string> SpellChecker::near_miss_candidates(std::string_view text) const {
  const std::u32string t = utf8_to_utf32(text);
  std::vector<std::string> out;
  if (!t.empty()) {
    // Only the table of the first letter is searched, so a dictionary word filed under another
    // table is not found even when it is one edit away. User words are all compared.
    if (const auto table = bangla_letter_roman(t[0])) {
      const Dictionary& dictionary = engine_->dictionary();
      const TableRange range = dictionary.table(*table);
      for (std::uint32_t i = range.first; i < range.first + range.count; ++i) {
        const std::string_view w = dictionary.word(i);
        if (within_one_edit(t, w)) out.emplace_back(w);
      }
    }
  }
  std::shared_lock lock(words_lock_);
  for (const std::string& w : user_words_) {
    if (within_one_edit(t, w)) out.push_back(w);
  }
  return out;
}

// Collects three groups: `pattern` and `special` form the short list, and `near` joins them in the
// full one. The fixed spelling is applied last, on lists already ranked.
SpellSuggestions SpellChecker::suggest(std::string_view word) const {
  const std::string w = normalize_nukta(word);
  const std::vector<size_t> starts = char_starts(w);
  const size_t n = starts.size() - 1;
  if (n > kMaxSuggestedLetters) return {};
  std::set<std::string> special;
  std::set<std::string> pattern;
  std::vector<std::string> near;

  // A word with a final visarga skips the pattern and near-miss steps, but can still reach the
  // split into two words below.
  if (w.ends_with(kVisarga)) {
    if (w.size() >= 3) {
      const std::string_view stem = std::string_view(w).substr(0, w.size() - kVisarga.size());
      if (is_known_word(stem)) special.insert(std::string(stem) + ":");
    }
  } else {
    const std::string key = romanize_word(trim(w));
    for (std::string& c : regex_candidates(key)) pattern.insert(std::move(c));
    const std::u32string key_chars = utf8_to_utf32(key);
    const SuffixMap& roman_suffixes = engine_->suffix_map();
    // Tries each cut that leaves both sides non-empty. For "khater" the cut "khat" + "er" looks
    // "er" up among the roman suffixes and joins the Bangla suffix found to every word that fits
    // "khat".
    for (size_t k = 1; k < key_chars.size(); ++k) {
      const auto suffix = roman_suffixes.find(to_lower_full(utf32_to_utf8(key_chars.substr(k))));
      if (suffix == roman_suffixes.end()) continue;
      for (const std::string& s : regex_candidates(utf32_to_utf8(key_chars.substr(0, k)))) {
        pattern.insert(join_word_parts(s, suffix->second));
      }
    }

    near = near_miss_candidates(w);
    // The same idea on the Bangla text: `starts` keeps each cut on a character boundary, and the
    // stem may be misspelt while the suffix must match exactly.
    for (size_t i = 1; i < n; ++i) {
      const std::string_view suffix = std::string_view(w).substr(starts[i]);
      if (!suffixes_.contains(suffix)) continue;
      std::set<std::string> stems;
      for (std::string& s : near_miss_candidates(std::string_view(w).substr(0, starts[i]))) {
        stems.insert(std::move(s));
      }
      for (const std::string& s : stems) near.push_back(join_word_parts(s, suffix));
    }
  }

  // A last resort, tried only when no other candidate turned up. The first cut with two known
  // halves wins, so the left word is the shortest possible, and it is offered with a space and
  // with a hyphen.
  if (pattern.empty() && near.empty()) {
    for (size_t r = 1; r < n; ++r) {
      const std::string_view left = std::string_view(w).substr(0, starts[r]);
      const std::string_view right = std::string_view(w).substr(starts[r]);
      if (is_known_word(left) && is_known_word(right)) {
        const std::string split = std::string(left) + " " + std::string(right);
        std::string hyphen = split;
        std::replace(hyphen.begin(), hyphen.end(), ' ', '-');
        special.insert(split);
        special.insert(std::move(hyphen));
        break;
      }
    }
  }

  std::set<std::string> short_set = std::move(pattern);
  short_set.insert(special.begin(), special.end());
  std::set<std::string> full_set = short_set;
  full_set.insert(near.begin(), near.end());

  SpellSuggestions out;
  // Without pattern or special candidates the near misses fill the short list too, so it is empty
  // only when the full list is.
  out.suggestions = rank_suggestions(w, short_set.empty() ? full_set : short_set);
  out.all = rank_suggestions(w, full_set);
  if (const auto fix = engine_->fix_spelling(w)) {
    for (std::vector<std::string>* list : {&out.suggestions, &out.all}) {
      // Removing the fix before inserting it leaves exactly one copy, at the front; the typed word
      // goes as well, since it is listed as a wrong spelling.
      std::erase_if(*list, [&](const std::string& c) { return c == *fix || c == w; });
      list->insert(list->begin(), *fix);
    }
  }
  return out;
}

}  // namespace kiv::core
