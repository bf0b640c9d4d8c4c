/*
 * Keeps two maps keyed by the a-to-z form of a word: the built-in entries, filled by load, and a
 * merged map that set_edits rebuilds from them and the user's edits. Lookups read one of the maps,
 * while rows compares the edits with the built-in map to give each word a status. Loaded entries
 * and edits pass through normalize_english_word first, so keys and spellings compare byte by byte.
 * The inflection functions at the end read neither map: one splits a word into stems and Bangla
 * suffixes, the other joins a suffix to a spelling.
 */
#include "core/src/suggest/english_words.h"

#include <algorithm>
#include <unordered_map>

#include "core/src/base/json_fields.h"
#include "core/src/base/unicode.h"
#include "core/src/base/utf.h"
#include "core/src/records/words.h"

namespace kiv::core {

namespace {

using WordMap = std::unordered_map<std::string, EnglishWord>;

// This counts entries, not text: a list holding one blank spelling passes until
// normalize_english_word has dropped the blank.
bool has_spelling(const EnglishWord& w) { return !w.bn.empty(); }

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  // The search resumes after the inserted text, so a replacement is not scanned again. `from` must
  // not be empty, since an empty pattern matches everywhere and the loop would not end.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

EnglishRow make_row(const EnglishWord& w, std::string_view status) {
  return EnglishRow{w, std::string(status)};
}

bool is_vowel_byte(char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; }

// Two equal ASCII consonant bytes; a byte of a multi-byte character never
// counts, so no cut falls inside a character.
bool doubled_consonant(char a, char b) {
  // Without the cast, a byte of 0x80 or more is negative where char is signed and would pass the
  // range test.
  return a == b && static_cast<unsigned char>(a) < 0x80 && !is_vowel_byte(a);
}

bool ends_with(std::string_view w, std::string_view tail) {
  // The size test comes first because the subtraction would wrap for a shorter word and substr
  // would throw.
  return w.size() >= tail.size() && w.substr(w.size() - tail.size()) == tail;
}

// The virama U+09CD lies just past this range and must stay out, as it ends a consonant. The au
// length mark U+09D7 is outside too, so join_english_suffix tests it separately.
bool is_vowel_sign(char32_t c) { return c >= 0x09BE && c <= 0x09CC; }

}  // namespace

// `edits` stays a list that keeps removals and repeated words. `merged` is derived from the other
// two and holds just the words in effect, so a change to either must rebuild it.
struct EnglishWords::Data {
  std::vector<EnglishWord> edits;
  WordMap shipped;
  WordMap merged;
};

// Data is allocated even for an empty list because the methods dereference data_ unchecked. A
// moved-from object holds null and needs a new value before further use.
EnglishWords::EnglishWords() : data_(std::make_unique<Data>()) {}
EnglishWords::EnglishWords(std::unique_ptr<Data> data) : data_(std::move(data)) {}
// The moves and the destructor are defined here because unique_ptr needs the complete Data to
// delete it.
EnglishWords::EnglishWords(EnglishWords&&) noexcept = default;
EnglishWords& EnglishWords::operator=(EnglishWords&&) noexcept = default;
EnglishWords::~EnglishWords() = default;

Result<EnglishWords> EnglishWords::load(std::string_view document) {
  Result<std::vector<EnglishWord>> list = read_english_words(document);
  if (!list) return Error::invalid("english-words.json: " + list.error().detail);
  auto data = std::make_unique<Data>();
  // An entry left without a key or spellings is skipped without an error, and of two entries with
  // the same key the later wins.
  for (const EnglishWord& entry : *list) {
    EnglishWord w = normalize_english_word(entry);
    if (w.en.empty() || w.bn.empty()) continue;
    // The key is copied out first because the word that holds it is moved into the map in the same
    // call.
    std::string key = w.en;
    data->shipped.insert_or_assign(std::move(key), std::move(w));
  }
  data->merged = data->shipped;
  return EnglishWords(std::move(data));
}

Result<EnglishWords> EnglishWords::load_builtin() {
  const auto bytes = embedded::english_words_document();
  return load(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Both results are built in locals and moved in at the end, so an exception on the way leaves the
// old edits and view in place.
void EnglishWords::set_edits(std::vector<EnglishWord> edits) {
  std::vector<EnglishWord> kept;
  kept.reserve(edits.size());
  for (const EnglishWord& edit : edits) {
    EnglishWord w = normalize_english_word(edit);
    // An edit without spellings is kept, since it stands for a removal.
    if (!w.en.empty()) kept.push_back(std::move(w));
  }
  // Starting from the built-in words, not the previous view, brings a word back once its edit is
  // gone.
  WordMap merged = data_->shipped;
  for (const EnglishWord& edit : kept) {
    // Edits apply in order, so the last one for a key decides, and a removal also undoes an
    // earlier addition.
    if (!edit.removed && has_spelling(edit)) merged.insert_or_assign(edit.en, edit);
    else merged.erase(edit.en);
  }
  data_->edits = std::move(kept);
  data_->merged = std::move(merged);
}

const std::vector<EnglishWord>& EnglishWords::edits() const { return data_->edits; }

std::optional<EnglishWord> EnglishWords::shipped(std::string_view text) const {
  // Text without a letter a to z gives the empty key, which load does not store, so the result is
  // nullopt.
  const auto it = data_->shipped.find(normalize_english_key(text));
  if (it == data_->shipped.end()) return std::nullopt;
  return it->second;
}

// The key is not normalised here, so "Email" finds nothing where "email" may. The pointer leads
// into the merged map and must not be held across set_edits.
const EnglishWord* EnglishWords::merged(std::string_view key) const {
  const auto it = data_->merged.find(std::string(key));
  return it == data_->merged.end() ? nullptr : &it->second;
}

size_t EnglishWords::shipped_size() const { return data_->shipped.size(); }

std::vector<EnglishRow> EnglishWords::rows() const {
  std::unordered_map<std::string_view, const EnglishWord*> by_key;
  // The later edit of a key replaces the earlier, as in set_edits, so status and merged view
  // agree. The keys are views into the stored edits.
  for (const EnglishWord& edit : data_->edits) by_key.insert_or_assign(edit.en, &edit);

  std::vector<EnglishRow> rows;
  rows.reserve(data_->shipped.size());
  for (const auto& [key, builtin] : data_->shipped) {
    const auto it = by_key.find(key);
    if (it == by_key.end()) {
      rows.push_back(make_row(builtin, "shipped"));
      continue;
    }
    // A removed word shows its built-in entry, so its spellings stay visible; otherwise the row
    // carries the edit, including its `checked` flag.
    const EnglishWord& edit = *it->second;
    if (edit.removed || !has_spelling(edit)) {
      rows.push_back(make_row(builtin, "removed"));
    } else if (edit.en == builtin.en && edit.bn == builtin.bn &&
               edit.bangla_first == builtin.bangla_first && edit.removed == builtin.removed) {
      // `checked` alone does not make a change.
      rows.push_back(make_row(edit, "shipped"));
    } else {
      rows.push_back(make_row(edit, "changed"));
    }
  }
  for (const EnglishWord& edit : data_->edits) {
    if (data_->shipped.contains(edit.en)) continue;
    if (!edit.removed && has_spelling(edit)) rows.push_back(make_row(edit, "added"));
  }
  // The built-in rows come out of a hash map in no set order, so the order of the result rests on
  // this sort.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const EnglishRow& a, const EnglishRow& b) { return a.word.en < b.word.en; });
  return rows;
}

void EnglishWords::upsert(std::vector<EnglishWord>& edits, const std::optional<EnglishWord>& builtin,
                          const EnglishWord& word) {
  EnglishWord w = normalize_english_word(word);
  // Stored keys are normalised for the comparison because the caller's list may hold raw ones:
  // "Age" is replaced by an edit of "age".
  std::erase_if(edits, [&](const EnglishWord& e) { return normalize_english_key(e.en) == w.en; });
  if (builtin) {
    // Unlike in rows, `checked` counts here: a word that differs in that flag alone needs an edit
    // to keep it, though its row still reads "shipped".
    const bool same = w.bangla_first == builtin->bangla_first && w.checked == builtin->checked &&
                      w.removed == builtin->removed && w.en == builtin->en && w.bn == builtin->bn;
    if (!same) edits.push_back(std::move(w));
  } else if (!w.removed && has_spelling(w)) {
    edits.push_back(std::move(w));
  }
  std::stable_sort(edits.begin(), edits.end(),
                   [](const EnglishWord& a, const EnglishWord& b) { return a.en < b.en; });
}

std::string normalize_english_key(std::string_view text) {
  const std::string lower = to_lower_full(text);
  std::string key;
  key.reserve(lower.size());
  for (const char c : lower) {
    // Bytes of multi-byte characters are never in a to z, so they drop out whole: "Café42" gives
    // "caf".
    if (c >= 'a' && c <= 'z') key.push_back(c);
  }
  return key;
}

std::string normalize_bangla_spelling(std::string_view text) {
  std::string s(trim(text));
  replace_all(s, "\u09AF\u09BC", "\u09DF");
  replace_all(s, "\u09A1\u09BC", "\u09DC");
  replace_all(s, "\u09A2\u09BC", "\u09DD");
  // Non-joiners go before the loop below, so a joiner parted from its virama by one is next to it
  // when tested.
  replace_all(s, "\u200C", "");
  // র, the joiner and the virama write র with a য-phala (র‍্যাম, র‍্যালি);
  // without the joiner the same letters are a reph over য. That joiner
  // stays, once, and every other one goes.
  constexpr std::string_view kJoiner = "\u200D";
  std::string out;
  out.reserve(s.size());
  for (size_t at = 0; at < s.size();) {
    if (s.compare(at, kJoiner.size(), kJoiner) != 0) {
      out.push_back(s[at++]);
      continue;
    }
    while (s.compare(at, kJoiner.size(), kJoiner) == 0) at += kJoiner.size();
    // `at` is past the whole run of joiners and may equal the size, which substr accepts. র, two
    // joiners and a virama keep one joiner; after ক they keep none.
    if (std::string_view(out).ends_with("\u09B0") && std::string_view(s).substr(at).starts_with("\u09CD")) {
      out.append(kJoiner);
    }
  }
  return out;
}

EnglishWord normalize_english_word(const EnglishWord& word) {
  EnglishWord out = word;
  out.en = normalize_english_key(word.en);
  out.bn.clear();
  for (const std::string& spelling : word.bn) {
    std::string s = normalize_bangla_spelling(spelling);
    // The first of equal spellings stays in its place, because the order counts when an edit is
    // compared with its built-in entry.
    if (s.empty() || std::find(out.bn.begin(), out.bn.end(), s) != out.bn.end()) continue;
    out.bn.push_back(std::move(s));
  }
  return out;
}

bool is_plain_case(std::string_view text) {
  if (text.empty()) return false;
  const std::string_view rest = text.substr(1);
  const bool upper_after = std::any_of(rest.begin(), rest.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
  const bool lower_after = std::any_of(rest.begin(), rest.end(), [](char c) { return c >= 'a' && c <= 'z'; });
  if (text[0] >= 'a' && text[0] <= 'z') return !upper_after;
  // After a capital, the rest may hold capitals or small letters but not both: "PC" and "Kiss"
  // pass, "ScHool" does not. Other characters are ignored.
  if (text[0] >= 'A' && text[0] <= 'Z') return !upper_after || !lower_after;
  return false;
}

std::vector<std::pair<std::string, std::string>> english_inflections(std::string_view w) {
  // The length is in bytes. It keeps "bed" from being read as "b" or "be" with an ending.
  constexpr size_t kMinStem = 3;
  std::vector<std::pair<std::string, std::string>> out;
  const size_t n = w.size();
  if (n < 2) return out;
  const auto add = [&](std::string stem, std::string_view suffix) {
    if (stem.size() >= kMinStem) out.emplace_back(std::move(stem), std::string(suffix));
  };
  const auto head = [&](size_t k) { return std::string(w.substr(0, k)); };

  // The endings are not exclusive, and the stems are guesses that the caller has to look up:
  // "cities" gives "city" here and "citie" from the plain s below.
  if (ends_with(w, "ies")) add(head(n - 3) + "y", "\u099C");
  if (ends_with(w, "ied")) add(head(n - 3) + "y", "\u09A1");
  if (ends_with(w, "es") && n >= 3) {
    const char before = w[n - 3];
    const bool sibilant = before == 's' || before == 'x' || before == 'z' ||
                          (n >= 4 && (w.substr(n - 4, 2) == "ch" || w.substr(n - 4, 2) == "sh"));
    if (sibilant) add(head(n - 2), "\u09C7\u09B8");
  }
  if (ends_with(w, "s") && w[n - 2] != 's') add(head(n - 1), "\u09B8");
  if (ends_with(w, "ing")) {
    add(head(n - 3), "\u09BF\u0982");
    add(head(n - 3) + "e", "\u09BF\u0982");
    // For "running", n is 7 and bytes 2 and 3 are both n, so the stem is the first three bytes,
    // "run".
    if (n >= 5 && doubled_consonant(w[n - 5], w[n - 4])) add(head(n - 4), "\u09BF\u0982");
  }
  if (ends_with(w, "ed")) {
    const char before = n >= 3 ? w[n - 3] : '\0';
    // After d or t the suffix starts with a vowel sign, as in "wanted" from "want". The stem that
    // keeps its e takes the bare consonant instead.
    const std::string_view suffix = (before == 'd' || before == 't') ? "\u09C7\u09A1" : "\u09A1";
    add(head(n - 2), suffix);
    add(head(n - 1), "\u09A1");
    if (n >= 4 && doubled_consonant(w[n - 4], w[n - 3])) add(head(n - 3), suffix);
  }
  return out;
}

std::string join_english_suffix(std::string_view spelling, std::string_view suffix) {
  std::string out(spelling);
  if (!spelling.empty() && !suffix.empty()) {
    const std::u32string last = utf8_to_utf32(spelling);
    size_t pos = 0;
    const char32_t first = decode_utf8(suffix, pos);
    const char32_t end = last.back();
    // প্লে ends in a vowel sign, so িং joins through য়; a spelling that ends in a consonant or
    // virama takes it directly.
    const bool vowel_end = end == 0x09D7 || is_vowel_sign(end) || (end >= 0x0985 && end <= 0x0994);
    if (vowel_end && is_vowel_sign(first)) out += "\u09DF";
  }
  out += suffix;
  return out;
}

}  // namespace kiv::core
