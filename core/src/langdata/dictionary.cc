/*
 * Reads, checks and writes the dictionary blob, which lists words grouped into tables by initial
 * letter. The blob holds the magic, the table count, the table starts, the table names, the words,
 * their model ids and a word tree, in that order. Dictionary::view finds these parts and keeps
 * pointers into the caller's bytes, the lookups work on those, and check goes through each word.
 * write_dictionary produces the same layout, so the writer and view must change together.
 */
#include "core/src/langdata/dictionary.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <utility>

#include "core/src/base/utf.h"
#include "core/src/langdata/model.h"

namespace kiv::core {

namespace {

// Eight bytes of magic and a four-byte table count.
constexpr std::uint64_t kHeaderSize = 12;

struct Letter {
  char32_t letter;
  std::string_view name;
};

// Initial letters and the tables that take them; a vowel sign alone goes
// with its vowel.
constexpr Letter kLetters[] = {
    {0x0985, "a"},   {0x0986, "aa"},  {0x0987, "i"},   {0x0988, "ii"},  {0x0989, "u"},
    {0x098A, "uu"},  {0x098B, "rri"}, {0x098F, "e"},   {0x0990, "oi"},  {0x0993, "o"},
    {0x0994, "ou"},  {0x0995, "k"},   {0x0996, "kh"},  {0x0997, "g"},   {0x0998, "gh"},
    {0x0999, "nga"}, {0x099A, "c"},   {0x099B, "ch"},  {0x099C, "j"},   {0x099D, "jh"},
    {0x099E, "nya"}, {0x099F, "tt"},  {0x09A0, "tth"}, {0x09A1, "dd"},  {0x09A2, "ddh"},
    {0x09A3, "nn"},  {0x09A4, "t"},   {0x09A5, "th"},  {0x09A6, "d"},   {0x09A7, "dh"},
    {0x09A8, "n"},   {0x09AA, "p"},   {0x09AB, "ph"},  {0x09AC, "b"},   {0x09AD, "bh"},
    {0x09AE, "m"},   {0x09AF, "z"},   {0x09B0, "r"},   {0x09B2, "l"},   {0x09B6, "sh"},
    {0x09B7, "ss"},  {0x09B8, "s"},   {0x09B9, "h"},   {0x09CE, "khandatta"},
    {0x09DC, "rr"},  {0x09DD, "rrh"}, {0x09DF, "y"},
};

// Each name here also occurs in kLetters, so a sign never leads to a table that
// dictionary_table_names lacks.
constexpr Letter kSigns[] = {
    {0x09BE, "aa"}, {0x09BF, "i"},  {0x09C0, "ii"}, {0x09C1, "u"},  {0x09C2, "uu"},
    {0x09C3, "rri"}, {0x09C7, "e"}, {0x09C8, "oi"}, {0x09CB, "o"}, {0x09CC, "ou"},
};

Error fail(const std::string& what) { return Error::invalid("dictionary: " + what); }

}  // namespace

// The first character alone decides for a letter: a word starting with U+0995 belongs to "k"
// whatever follows. An empty result means that no table takes the word.
std::string_view dictionary_table_for(std::string_view word) {
  size_t pos = 0;
  if (word.empty()) return {};
  const char32_t c = decode_utf8(word, pos);
  for (const Letter& l : kLetters) {
    if (l.letter == c) return l.name;
  }
  // The position has reached the end, so the character is the whole word. A vowel sign with more
  // text after it gets no table.
  if (pos == word.size()) {
    for (const Letter& s : kSigns) {
      if (s.letter == c) return s.name;
    }
  }
  return {};
}

const std::vector<std::string_view>& dictionary_table_names() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> v;
    for (const Letter& l : kLetters) v.push_back(l.name);
    // write_dictionary searches this list by halves, and view accepts only names in ascending
    // order, so the sorting is part of the format.
    std::sort(v.begin(), v.end());
    return v;
  }();
  return names;
}

// Copies nothing, so the bytes must outlive the Dictionary. The text and offsets of single words
// are not examined in this function; check does that.
Result<Dictionary> Dictionary::view(Bytes bytes) {
  if (bytes.size() < kHeaderSize) {
    return fail(std::to_string(bytes.size()) + " bytes is shorter than its 12-byte header");
  }
  if (as_chars(bytes.first(kDictionaryMagic.size())) != kDictionaryMagic) {
    return fail("the data does not start with \"KIVDICT2\"");
  }
  Dictionary d;
  d.bytes_ = bytes;
  const std::uint32_t tables = load_u32_le(bytes.data() + 8);
  // There is one start more than there are tables, the last marking the end of the final table.
  // Two tables have starts at bytes 12, 16 and 20, and the names begin at 24. The sum is done in
  // 64 bits so that a huge count cannot wrap and pass the size test.
  const std::uint64_t names_at = kHeaderSize + 4 * std::uint64_t(tables) + 4;
  if (names_at > bytes.size()) return fail("its table starts run past the end of the data");
  d.table_starts_ = bytes.data() + kHeaderSize;
  if (d.table_start(0) != 0) return fail("the first table does not start at word 0");
  for (std::uint32_t i = 1; i <= tables; ++i) {
    // Equal starts are allowed and mean an empty table. A falling start would make the count in
    // table() wrap around.
    if (d.table_start(i) < d.table_start(i - 1)) {
      return fail("the start of table " + std::to_string(i) + " lies before the one before it");
    }
  }
  auto names = StringTable::view(bytes, names_at, tables, "dictionary: the table names");
  if (!names) return names.take_error();
  for (std::uint32_t i = 0; i < tables; ++i) {
    // Strictly ascending names are what the binary search in table() depends on, and they rule out
    // duplicates. The bounds of an entry are tested before it is read.
    if (!names->entry_in_bounds(i) || (i > 0 && names->entry(i) <= names->entry(i - 1))) {
      return fail("the table names are not in ascending order");
    }
  }
  // The extra start at the end is also the total number of words.
  const std::uint32_t words = d.table_start(tables);
  auto list = StringTable::view(bytes, names->end(), words, "dictionary: the word list");
  if (!list) return list.take_error();
  // The model ids follow the word list, four bytes for each word, and the word tree begins right
  // after them.
  const std::uint64_t end = list->end() + 4 * std::uint64_t(words);
  if (end > bytes.size()) return fail("its model ids run past the end of the data");
  auto tree = WordTree::view(bytes, end, words);
  if (!tree) return tree.take_error();
  d.names_ = *names;
  d.words_ = *list;
  d.model_ids_ = bytes.data() + list->end();
  d.tree_ = *tree;
  return d;
}

TableRange Dictionary::table(std::string_view name) const {
  std::uint32_t lo = 0;
  std::uint32_t hi = names_.size();
  while (lo < hi) {
    const std::uint32_t mid = lo + (hi - lo) / 2;
    const int order = names_.entry(mid).compare(name);
    // The next start exists even for the last table. With starts 0, 3, 3, 7 the second table is
    // empty and the third begins at word 3 with 4 words.
    if (order == 0) return {table_start(mid), table_start(mid + 1) - table_start(mid)};
    if (order < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return {};
}

std::string_view Dictionary::word(std::uint32_t index) const {
  const std::string_view text = words_.entry(index);
  // view does not test the text of words, so one that is not UTF-8 is given out as empty.
  return is_valid_utf8(text) ? text : std::string_view();
}

// Looks the word up in the tree over all tables, then asks whether its index falls within the
// named table.
bool Dictionary::contains(std::string_view name, std::string_view word) const {
  const std::optional<std::uint32_t> index = tree_.find(word);
  if (!index) return false;
  const TableRange range = table(name);
  // The first test keeps the unsigned subtraction from wrapping. For a table starting at 3 with 4
  // words, index 6 is inside and 7 is not.
  return *index >= range.first && *index - range.first < range.count;
}

// Gives nothing both for an index past the end and for a word stored with kNoModelId, the mark
// write_dictionary leaves when the model lacks the word.
std::optional<WordId> Dictionary::model_id(std::uint32_t index) const {
  if (index >= words_.size()) return std::nullopt;
  const std::uint32_t id = load_u32_le(model_ids_ + 4 * std::uint64_t(index));
  if (id == kNoModelId) return std::nullopt;
  return id;
}

// The full check, whose cost grows with the number of words. Without a model the stored ids are
// not compared. It stops at the first failure.
Status Dictionary::check(const Model* model) const {
  std::unordered_set<std::string_view> seen;
  for (std::uint32_t t = 0; t < table_count(); ++t) {
    const std::string_view name = table_name(t);
    for (std::uint32_t i = table_start(t); i < table_start(t + 1); ++i) {
      if (!words_.entry_in_bounds(i)) return fail("the offsets of word " + std::to_string(i) + " are out of order");
      const std::string_view w = words_.entry(i);
      const std::string shown = "word " + std::to_string(i) + " (\"" + std::string(w) + "\")";
      // Has to come before the table test, which decodes the first character.
      if (w.empty() || !is_valid_utf8(w)) return fail("word " + std::to_string(i) + " is empty or not UTF-8");
      if (dictionary_table_for(w) != name) return fail(shown + " is not in the table of its initial letter");
      if (!seen.insert(w).second) return fail(shown + " is listed twice");
      if (model != nullptr) {
        const std::optional<WordId> stored = model_id(i);
        // Both sides may be empty, so a word that the model lacks must be stored without an id.
        if (stored != model->word_id(w)) return fail(shown + " does not carry the model's id of that word");
      }
    }
  }
  if (words_.size() > 0 && words_.offset(0) != 0) return fail("the word offsets do not start at 0");
  if (Status s = tree_.check([this](std::uint32_t i) { return words_.entry(i); }); !s) return s;
  // The tree is the last part, so its end has to be the end of the data.
  if (tree_.end() != bytes_.size()) {
    return fail(std::to_string(bytes_.size() - tree_.end()) + " bytes follow the end of the word tree");
  }
  return {};
}

// Sorts the words into their tables and writes the parts in the order in which view reads them.
// Within a table the words keep the order they were given in. One word without a table fails the
// whole write.
Result<std::vector<std::uint8_t>> write_dictionary(const std::vector<std::string>& words,
                                                   const Model& model) {
  const std::vector<std::string_view>& names = dictionary_table_names();
  std::vector<std::vector<std::string_view>> tables(names.size());
  for (const std::string& w : words) {
    const std::string_view name = dictionary_table_for(w);
    const auto it = std::lower_bound(names.begin(), names.end(), name);
    if (name.empty() || it == names.end() || *it != name) {
      return Error::invalid("the word \"" + w + "\" does not start with a letter that has a table");
    }
    tables[std::size_t(it - names.begin())].push_back(w);
  }
  std::vector<std::uint8_t> out(kDictionaryMagic.begin(), kDictionaryMagic.end());
  append_u32_le(out, std::uint32_t(names.size()));
  std::vector<std::string_view> ordered;
  // Each start is the running total of words so far: tables of 3, 0 and 4 words give 0, 3, 3, 7.
  append_u32_le(out, 0);
  for (const auto& table : tables) {
    ordered.insert(ordered.end(), table.begin(), table.end());
    append_u32_le(out, std::uint32_t(ordered.size()));
  }
  if (Status s = append_string_table(out, names); !s) return s.error();
  if (Status s = append_string_table(out, ordered); !s) return s.error();
  // Uses the same order as the word list, since model_id finds the id by the word's index.
  for (std::string_view w : ordered) append_u32_le(out, model.word_id(w).value_or(kNoModelId));
  append_word_tree(out, ordered);
  return out;
}

}  // namespace kiv::core
