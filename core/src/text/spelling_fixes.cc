/*
 * A list of known misspellings is parsed into pairs, loaded into a hash map, and used to correct
 * whole words or the front part of longer ones. Lookups compare bytes exactly, so the nukta
 * folding applied while parsing must also have been applied to the words looked up. The letter
 * table at the top is separate and serves only the lookup of dictionary table names.
 */
#include "core/src/text/spelling_fixes.h"

#include <array>
#include <utility>

#include "core/src/base/utf.h"
#include "core/src/text/lines.h"

namespace kiv::core {

namespace {

constexpr char32_t kFirstLetter = 0x0985;
constexpr char32_t kLastLetter = 0x09DF;

constexpr std::pair<char32_t, std::string_view> kLetterTables[] = {
    {U'অ', "a"},   {U'আ', "aa"},  {U'ই', "i"},   {U'ঈ', "ii"},  {U'উ', "u"},   {U'ঊ', "uu"},
    {U'ঋ', "rri"}, {U'এ', "e"},   {U'ঐ', "oi"},  {U'ও', "o"},   {U'ঔ', "ou"},  {U'ক', "k"},
    {U'খ', "kh"},  {U'গ', "g"},   {U'ঘ', "gh"},  {U'ঙ', "nga"}, {U'চ', "c"},   {U'ছ', "ch"},
    {U'জ', "j"},   {U'ঝ', "jh"},  {U'ঞ', "nya"}, {U'ট', "tt"},  {U'ঠ', "tth"}, {U'ড', "dd"},
    {U'ঢ', "ddh"}, {U'ণ', "nn"},  {U'ত', "t"},   {U'থ', "th"},  {U'দ', "d"},   {U'ধ', "dh"},
    {U'ন', "n"},   {U'প', "p"},   {U'ফ', "ph"},  {U'ব', "b"},   {U'ভ', "bh"},  {U'ম', "m"},
    {U'য', "z"},   {U'র', "r"},   {U'ল', "l"},   {U'শ', "sh"},  {U'ষ', "ss"},  {U'স', "s"},
    {U'হ', "h"},   {U'\u09CE', "khandatta"},     {U'\u09DC', "rr"},            {U'\u09DD', "rrh"},
    {U'\u09DF', "y"},
};

// Spreads the pairs over an array of 91 slots at compile time, one per scalar from first to last
// letter. Slots no pair fills stay empty views, which the lookup reads as no table.
constexpr auto kLetterIndex = [] {
  std::array<std::string_view, kLastLetter - kFirstLetter + 1> index{};
  for (const auto& [letter, table] : kLetterTables) index[letter - kFirstLetter] = table;
  return index;
}();

}  // namespace

std::string normalize_nukta(std::string_view text) {
  constexpr std::string_view kNukta = "\u09BC";
  std::string out;
  out.reserve(text.size());
  // Everything before this offset is already in out or replaced.
  size_t copied = 0;
  for (size_t at = text.find(kNukta); at != std::string_view::npos;
       at = text.find(kNukta, at + kNukta.size())) {
    // A letter of the Bengali block takes three bytes, and they must not belong to a pair already
    // folded. In য followed by two nuktas the first fold sets copied to 6, so the second nukta, at
    // 6, stays.
    if (at < copied + 3) continue;
    const std::string_view letter = text.substr(at - 3, 3);
    const char* one = letter == "\u09AC"   ? "\u09B0"
                      : letter == "\u09A1" ? "\u09DC"
                      : letter == "\u09A2" ? "\u09DD"
                      : letter == "\u09AF" ? "\u09DF"
                                           : nullptr;
    if (!one) continue;
    out.append(text.substr(copied, at - 3 - copied));
    out.append(one);
    copied = at + kNukta.size();
  }
  out.append(text.substr(copied));
  return out;
}

std::vector<SpellingFix> parse_spelling_fixes(std::string_view text) {
  std::vector<SpellingFix> fixes;
  for_each_line(text, [&fixes](std::string_view line) {
    // The mark counts only as the first byte, before trimming, so an indented "#" does not make a
    // comment.
    if (line.empty() || line.front() == '#') return;
    // The first TAB splits the line; later ones stay inside the right side.
    const size_t tab = line.find('\t');
    if (tab == std::string_view::npos) return;
    SpellingFix fix{normalize_nukta(trim(line.substr(0, tab))),
                    normalize_nukta(trim(line.substr(tab + 1)))};
    // Compared after folding, so two sides that differ only in how the nukta is written make no
    // fix.
    if (fix.wrong.empty() || fix.right.empty() || fix.wrong == fix.right) return;
    fixes.push_back(std::move(fix));
  });
  return fixes;
}

SpellingFixes::SpellingFixes(const std::vector<SpellingFix>& fixes,
                             std::unordered_set<std::string> bangla_suffixes)
    : bangla_suffixes_(std::move(bangla_suffixes)) {
  for (const SpellingFix& fix : fixes) fixes_.insert_or_assign(fix.wrong, fix.right);
}

std::optional<std::string> SpellingFixes::fix(std::string_view word,
                                              const InDictionary& in_dictionary) const {
  if (fixes_.empty()) return std::nullopt;
  if (const auto it = fixes_.find(std::string(word)); it != fixes_.end()) return it->second;
  std::vector<size_t> starts;  // byte offset of each character
  for (size_t pos = 0; pos < word.size();) {
    starts.push_back(pos);
    decode_utf8(word, pos);
  }
  const size_t n = starts.size();
  // Longest stems first.
  for (size_t k = n - 1; n >= 3 && k >= 2; --k) {
    const auto stem = fixes_.find(std::string(word.substr(0, starts[k])));
    if (stem == fixes_.end()) continue;
    const std::string_view rest = word.substr(starts[k]);
    // Both spellings of য় are refused here, and the search goes on with shorter stems.
    if (rest.starts_with("\u09DF") || rest.starts_with("\u09AF\u09BC")) continue;
    std::string candidate = stem->second + std::string(rest);
    // A listed suffix needs no dictionary and may be one character long. With হাতী listed as হাতি,
    // হাতীটা splits after four characters and gives হাতিটা.
    if (bangla_suffixes_.contains(std::string(rest))) return candidate;
    if (n - k >= 2 && in_dictionary && in_dictionary(candidate)) return candidate;
  }
  return std::nullopt;
}

std::optional<std::string_view> bangla_letter_roman(char32_t letter) {
  // The range check comes first because the subtraction below is used as an array index.
  if (letter < kFirstLetter || letter > kLastLetter) return std::nullopt;
  const std::string_view table = kLetterIndex[letter - kFirstLetter];
  if (table.empty()) return std::nullopt;
  return table;
}

}  // namespace kiv::core
