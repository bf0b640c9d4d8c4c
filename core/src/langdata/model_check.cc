// Model::check: the full walk over a model blob that the data builder runs
// on what it writes and `kivdata check` runs on any blob. Reading a model
// needs none of it; each read checks what it touches.
#include <string>
#include <unordered_set>

#include "core/src/base/utf.h"
#include "core/src/langdata/model.h"

namespace kiv::core {

namespace {

// The longest row of each kind that passes; a row of exactly this many entries is allowed. Since
// check_row tests the length first, its pairwise search for repeated words makes at most 32 * 31 /
// 2 = 496 comparisons on a bigram row.
constexpr std::uint32_t kMaxBigramRow = 32;
constexpr std::uint32_t kMaxTrigramRow = 12;
constexpr std::uint32_t kMaxRomanRow = 24;

Error fail(const std::string& what) { return Error::invalid("language model: " + what); }

// Offsets [0, count] of a row table must start at 0, never fall, and end at
// the entry count.
Status check_offsets(const std::uint8_t* offsets, std::uint32_t count, std::uint32_t entries,
                     const std::string& what) {
  // There are count + 1 offsets, so this read is valid even for a table of no rows. Rows of 2, 2
  // and 3 entries are stored as 0, 2, 4, 7. This test must pass before rows are read through
  // row(), which turns bad offsets into an empty row that check_row would accept.
  std::uint32_t last = load_u32_le(offsets);
  if (last != 0) return fail("the " + what + " offsets do not start at 0");
  for (std::uint32_t i = 1; i <= count; ++i) {
    const std::uint32_t next = load_u32_le(offsets + 4 * std::uint64_t(i));
    // Equal neighbours are allowed: they mark an empty row.
    if (next < last) return fail("the " + what + " offsets fall at row " + std::to_string(i));
    last = next;
  }
  // Ending short of the entry count would leave entries that belong to no row.
  if (last != entries) {
    return fail("the " + what + " offsets end at " + std::to_string(last) + ", not at its " +
                std::to_string(entries) + " entries");
  }
  return {};
}

// Entries name words 1 to V-1, each once, costs rising (or weights falling).
Status check_row(PackedRow row, std::uint32_t words, std::uint32_t limit, bool falling,
                 const std::string& what) {
  if (row.size() > limit) {
    return fail(what + " has " + std::to_string(row.size()) + " entries, more than " +
                std::to_string(limit));
  }
  for (std::uint32_t i = 0; i < row.size(); ++i) {
    const Packed e = row[i];
    // Word 0 is "<s>", which may stand in a context but not among a row's entries.
    if (e.word == 0 || e.word >= words) {
      return fail(what + " names word id " + std::to_string(e.word));
    }
    if (i == 0) continue;
    const Packed prev = row[i - 1];
    // In a roman-key row the low byte is a weight, so the order turns round: 170 then 85 passes
    // there and fails as costs. Equal neighbours pass either way.
    if (falling ? e.cost > prev.cost : e.cost < prev.cost) {
      return fail(what + (falling ? " is not in falling weight" : " is not in rising cost"));
    }
    // Roman-key rows may list a word more than once, so only cost rows are searched for repeats.
    if (!falling) {
      for (std::uint32_t j = 0; j < i; ++j) {
        if (row[j].word == e.word) return fail(what + " lists word " + std::to_string(e.word) + " twice");
      }
    }
  }
  return {};
}

}  // namespace

Status Model::check() const {
  const ModelCounts& c = counts_;
  const std::uint32_t v = c.words;
  if (v == 0 || word(0) != "<s>") return fail("word 0 is not \"<s>\"");
  // A packed entry keeps its word id in the 24 bits above the cost byte, so the largest id it can
  // name is 16,777,215.
  if (v > kMaxRowWords) return fail("more than 16,777,216 words");

  // The set holds views into the blob's own bytes, so no word text is copied.
  std::unordered_set<std::string_view> seen;
  seen.reserve(v);
  if (words_.offset(0) != 0) return fail("the word offsets do not start at 0");
  for (std::uint32_t i = 0; i < v; ++i) {
    if (!words_.entry_in_bounds(i)) return fail("the offsets of word " + std::to_string(i) + " are out of order");
    const std::string_view w = words_.entry(i);
    if (w.empty() || !is_valid_utf8(w)) {
      return fail("word " + std::to_string(i) + " is empty or not UTF-8");
    }
    if (!seen.insert(w).second) return fail("the word \"" + std::string(w) + "\" is listed twice");
    // Starts at word 2 because "<s>" has a cost outside the frequency order: costs 60, 40, 44
    // pass, although the second is below the first.
    if (i >= 2 && costs_[i] < costs_[i - 1]) {
      return fail("unigram costs fall at word " + std::to_string(i) + ": ids must follow falling frequency");
    }
    // A model from parse() has no lookup and skips this. In a built word map the larger id wins,
    // so a text at ids 1 and 4 already fails here at word 1, where the lookup gives 4, before
    // `seen` meets the second copy.
    if (has_word_lookup() && word_id(w) != i) {
      return fail("the word index does not find word " + std::to_string(i));
    }
  }

  if (Status s = check_offsets(bigram_offsets_, v, c.bigram_entries, "bigram row"); !s) return s;
  for (std::uint32_t i = 0; i < v; ++i) {
    if (Status s = check_row(bigram_row(i), v, kMaxBigramRow, false,
                             "the bigram row of word " + std::to_string(i));
        !s) {
      return s;
    }
  }

  if (Status s = check_offsets(trigram_offsets_, c.trigram_contexts, c.trigram_entries,
                               "trigram row");
      !s) {
    return s;
  }
  for (std::uint32_t i = 0; i < c.trigram_contexts; ++i) {
    // The first context word is the high half of the key and the second the low half, so comparing
    // keys orders contexts by first word, then second. Context 0 1 has key 1 and context 1 2 has
    // key 4294967298.
    const std::uint64_t key = trigram_key(i);
    const std::string what = "the trigram row of context " + std::to_string(key >> 32) + " " +
                             std::to_string(key & 0xffffffff);
    if ((key >> 32) >= v || (key & 0xffffffff) >= v) return fail(what + " names no word");
    // Strictly ascending, so a repeated context fails too.
    if (i > 0 && key <= trigram_key(i - 1)) return fail(what + " is not in ascending order");
    if (Status s = check_row(row<PackedRow>(trigram_offsets_, trigram_entries_, i,
                                            c.trigram_entries),
                             v, kMaxTrigramRow, false, what);
        !s) {
      return s;
    }
  }

  if (Status s = check_offsets(roman_offsets_, c.roman_keys, c.roman_entries, "roman-key row");
      !s) {
    return s;
  }
  if (c.roman_keys > 0 && roman_keys_.offset(0) != 0) {
    return fail("the roman key offsets do not start at 0");
  }
  std::string_view previous;
  for (std::uint32_t i = 0; i < c.roman_keys; ++i) {
    if (!roman_keys_.entry_in_bounds(i)) return fail("the offsets of roman key " + std::to_string(i) + " are out of order");
    const std::string_view key = roman_keys_.entry(i);
    if (key.empty()) return fail("roman key " + std::to_string(i) + " is empty");
    for (char ch : key) {
      if (ch < 'a' || ch > 'z') return fail("the roman key \"" + std::string(key) + "\" holds a character other than a to z");
    }
    // The comparison is by bytes, a prefix coming before the longer key ("am" before "ami"), and
    // equal keys fail. `previous` is a view into the blob and stays valid between turns.
    if (i > 0 && key <= previous) return fail("the roman key \"" + std::string(key) + "\" is not in ascending order");
    previous = key;
    // Read as PackedRow, not RomanRow, so that check_row compares the stored weight bytes instead
    // of floats.
    const PackedRow r = row<PackedRow>(roman_offsets_, roman_entries_, i, c.roman_entries);
    if (Status s = check_row(r, v, kMaxRomanRow, true, "the row of roman key \"" + std::string(key) + "\"");
        !s) {
      return s;
    }
  }
  // The roman entries are the last table, so their end must be the blob's end. Parsing has already
  // placed every table inside the bytes, so the subtraction in the message cannot wrap.
  const std::uint64_t end = (roman_entries_ - bytes_.data()) + 4 * std::uint64_t(c.roman_entries);
  if (end != bytes_.size()) {
    return fail(std::to_string(bytes_.size() - end) + " bytes follow the end of the tables");
  }
  return {};
}

}  // namespace kiv::core
