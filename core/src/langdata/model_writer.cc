/*
 * Turns in-memory tables into one model blob, and a word list into a word index. write_model first
 * builds each row table in its own buffers, because the header needs the entry totals, then joins
 * header and tables in the fixed order the reader expects. It refuses what the format cannot hold,
 * such as ids outside the vocabulary or counts over 32 bits. Sort order, row lengths and repeated
 * words are left to the caller and to Model::check.
 */
#include "core/src/langdata/model_writer.h"

#include <limits>
#include <string_view>

#include "core/src/base/le_bytes.h"
#include "core/src/langdata/model.h"
#include "core/src/langdata/slot_table.h"
#include "core/src/langdata/string_table.h"

namespace kiv::core {

namespace {

constexpr std::uint64_t kU32Max = std::numeric_limits<std::uint32_t>::max();

// Appends one row and its end offset, which is also the next row's start. The caller puts a 0 in
// `offsets` first, so n rows give n + 1 offsets. `count` runs on across rows and is 64-bit, so it
// can be tested before it is narrowed. After an error the buffers may hold part of a row.
Status append_rows(std::vector<std::uint8_t>& offsets, std::vector<std::uint8_t>& entries,
                   const std::vector<Packed>& row, std::uint32_t words, std::uint64_t& count) {
  for (const Packed& e : row) {
    if (e.word >= words) {
      return Error::invalid("a row names word id " + std::to_string(e.word) + ", outside the " +
                   std::to_string(words) + " words");
    }
    // The id goes above the cost byte: word 3 with 170 packs to 3 * 256 + 170 = 938.
    append_u32_le(entries, e.pack());
  }
  count += row.size();
  if (count > kU32Max) return Error::invalid("too many row entries");
  append_u32_le(offsets, std::uint32_t(count));
  return {};
}

}  // namespace

Result<std::vector<std::uint8_t>> write_model(const ModelTables& t) {
  const std::uint64_t v = t.words.size();
  if (v > kMaxRowWords) return Error::invalid("the vocabulary has more than 16,777,216 words");
  if (t.unigram_costs.size() != v) return Error::invalid("there is not one unigram cost per word");
  if (t.bigram_rows.size() > v) return Error::invalid("there are more bigram rows than words");
  if (t.trigrams.size() > kU32Max || t.roman.size() > kU32Max) return Error::invalid("too many rows");
  const auto words = std::uint32_t(v);

  std::vector<std::uint8_t> bigram_offsets, bigram_entries;
  std::uint64_t bigrams = 0;
  append_u32_le(bigram_offsets, 0);
  // Words past the last given bigram row get this empty row, since the reader finds a row by word
  // id. Three rows of 2, 2 and 3 entries for five words give the offsets 0, 2, 4, 7, 7, 7.
  static const std::vector<Packed> kEmpty;
  for (std::uint64_t i = 0; i < v; ++i) {
    const auto& row = i < t.bigram_rows.size() ? t.bigram_rows[i] : kEmpty;
    if (Status s = append_rows(bigram_offsets, bigram_entries, row, words, bigrams); !s) {
      return s.error();
    }
  }
  std::vector<std::uint8_t> trigram_keys, trigram_offsets, trigram_entries;
  std::uint64_t trigrams = 0;
  append_u32_le(trigram_offsets, 0);
  for (const auto& tri : t.trigrams) {
    if (tri.w1 >= words || tri.w2 >= words) return Error::invalid("a trigram context is not a word");
    // Keys are stored in the order given, not sorted here; they must already ascend by w1, then
    // w2.
    append_u64_le(trigram_keys, std::uint64_t(tri.w1) << 32 | tri.w2);
    if (Status s = append_rows(trigram_offsets, trigram_entries, tri.entries, words, trigrams);
        !s) {
      return s.error();
    }
  }
  std::vector<std::uint8_t> roman_offsets, roman_entries;
  std::uint64_t romans = 0;
  append_u32_le(roman_offsets, 0);
  // Views into `t`, in the order of the rows, so key i and row i stay matched.
  std::vector<std::string_view> keys;
  for (const auto& r : t.roman) {
    keys.push_back(r.key);
    if (Status s = append_rows(roman_offsets, roman_entries, r.entries, words, romans); !s) {
      return s.error();
    }
  }

  // The 6 magic bytes and six 4-byte counts make the 30-byte header. The limits tested above make
  // each narrowing here lossless.
  std::vector<std::uint8_t> out(kModelMagic.begin(), kModelMagic.end());
  append_u32_le(out, words);
  append_u32_le(out, std::uint32_t(bigrams));
  append_u32_le(out, std::uint32_t(t.trigrams.size()));
  append_u32_le(out, std::uint32_t(trigrams));
  append_u32_le(out, std::uint32_t(t.roman.size()));
  append_u32_le(out, std::uint32_t(romans));
  const std::vector<std::string_view> texts(t.words.begin(), t.words.end());
  if (Status s = append_string_table(out, texts); !s) return s.error();
  out.insert(out.end(), t.unigram_costs.begin(), t.unigram_costs.end());
  // No padding goes between the parts, so a table may start at any byte; the reader loads its
  // numbers from bytes in little-endian order.
  for (const auto* part : {&bigram_offsets, &bigram_entries, &trigram_keys, &trigram_offsets,
                           &trigram_entries}) {
    out.insert(out.end(), part->begin(), part->end());
  }
  if (Status s = append_string_table(out, keys); !s) return s.error();
  out.insert(out.end(), roman_offsets.begin(), roman_offsets.end());
  out.insert(out.end(), roman_entries.begin(), roman_entries.end());
  if (out.size() > kU32Max) return Error::invalid("the model passes 4 GiB");
  return out;
}

Result<std::vector<std::uint8_t>> write_word_index(const std::vector<std::string>& words) {
  // A word's id is its position, so the list must be in the same order as the model's words.
  const std::vector<std::string_view> keys(words.begin(), words.end());
  return write_slot_table(kWordIndexMagic, keys);
}

}  // namespace kiv::core
