// Model: a read-only view of a language model blob ("KIVLM1"): the
// vocabulary, unigram costs, bigram and trigram rows, and the roman-key
// rows that say which Bangla words a roman spelling stands for.
//
// Making a model checks the header and that every table lies inside the
// bytes, in constant time; the words are not decoded and nothing is copied.
// Each read then checks the offsets it uses, so a corrupt blob reads as
// empty words and rows, never past its end. A Model never changes after it
// is made (its fuzzy-index slot apart, filled once under a guard), so any
// number of threads may read it; users share it through std::shared_ptr.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/src/base/le_bytes.h"
#include "core/src/base/result.h"
#include "core/src/langdata/packed.h"
#include "core/src/langdata/slot_table.h"
#include "core/src/langdata/string_table.h"

namespace kiv::core {

class FuzzyIndex;  // core/src/langdata/fuzzy_index.h

inline constexpr std::string_view kModelMagic = "KIVLM1";
inline constexpr std::string_view kWordIndexMagic = "KIVWIDX2";
inline constexpr WordId kSentenceStartId = 0;  // the word "<s>"

struct ScoredWord {
  WordId word = 0;
  float score = 0;
  friend bool operator==(const ScoredWord&, const ScoredWord&) = default;
};

struct RomanCandidate {
  WordId word = 0;
  float weight = 0;  // the word's share of the key, 0 to 1
  static RomanCandidate unpack(std::uint32_t v) { return {v >> 8, float(v & 0xff) / 255.0f}; }
};
using RomanRow = LeList<RomanCandidate>;

// The header counts of a model blob.
struct ModelCounts {
  std::uint32_t words = 0;             // V
  std::uint32_t bigram_entries = 0;    // A
  std::uint32_t trigram_contexts = 0;  // E
  std::uint32_t trigram_entries = 0;   // B
  std::uint32_t roman_keys = 0;        // C
  std::uint32_t roman_entries = 0;     // D
  std::uint32_t word_text = 0;         // T
  std::uint32_t key_text = 0;          // K
};

class Model {
 public:
  // A view without a word lookup: word_id() always gives none.
  static Result<Model> parse(Bytes bytes);
  // parse(), then a word map over all words, built in memory; when two ids
  // have the same text the larger wins. `bytes` must outlive the model.
  static Result<Model> from_bytes(Bytes bytes);
  // parse(), looking words up in the prebuilt word index ("KIVWIDX2") when
  // it covers exactly this vocabulary, otherwise through a word map.
  static Result<Model> with_word_index(Bytes model, Bytes word_index);
  // The built-in language data, with its word index and fuzzy index.
  // Defined in kiv_langdata_builtin, which carries the blobs; link it to use this.
  static Result<Model> builtin();
  // A model file through the process-wide cache: each path and size is read
  // from disk once per process, and the bytes are kept for its life.
  static Result<Model> load_file(const std::filesystem::path& path);

  Model(Model&&) noexcept;
  Model& operator=(Model&&) noexcept;
  ~Model();

  std::uint32_t vocabulary_size() const { return counts_.words; }
  const ModelCounts& counts() const { return counts_; }
  Bytes bytes() const { return bytes_; }
  bool has_word_lookup() const { return index_.slot_count() != 0; }

  std::optional<WordId> word_id(std::string_view text) const;
  // Empty for an id of V or more and for bytes that are not valid UTF-8.
  std::string_view word(WordId id) const;
  // The stored cost; 255, the highest, for an id of V or more.
  std::uint8_t unigram_cost(WordId id) const;
  PackedRow bigram_row(WordId id) const;
  PackedRow trigram_row(WordId w1, WordId w2) const;
  // Higher is more likely: the trigram, bigram or unigram cost, backed off.
  float score(std::span<const WordId> context, WordId word) const;
  // At most n next words of the context (oldest first), best first; never
  // "<s>", nor an id of V or more.
  std::vector<ScoredWord> next_words(std::span<const WordId> context, std::size_t n) const;
  // The key's row in stored order, or empty when the key is not stored.
  RomanRow roman_candidates(std::string_view key) const;

  // Checks every invariant of the layout and of the builder's orders (the
  // full walk that `kivdata check` runs); not needed to read the model.
  Status check() const;

  // The fuzzy index over this model's words: the one attached, or else the
  // one `build` makes on the first call (fuzzy_word_ids passes
  // FuzzyIndex::build: the model keeps the index but does not know how one
  // is made, so the two do not include each other); threads that ask
  // meanwhile wait. Null when it cannot be built.
  using FuzzyIndexBuilder = std::shared_ptr<const FuzzyIndex> (*)(const Model& model);
  const FuzzyIndex* fuzzy_index(FuzzyIndexBuilder build) const;
  // Attaches a prebuilt fuzzy index. Only before the model is shared.
  void attach_fuzzy_index(std::shared_ptr<const FuzzyIndex> index);

 private:
  struct Lazy;
  Model();
  Status build_word_map();
  std::uint64_t trigram_key(std::uint32_t i) const {
    return load_u64_le(trigram_keys_ + 8 * std::uint64_t(i));
  }
  // Entries [offsets[i], offsets[i+1]) of a row table, or empty when they
  // are out of order or past `entry_count`.
  template <class List>
  static List row(const std::uint8_t* offsets, const std::uint8_t* entries, std::uint32_t i,
                  std::uint32_t entry_count) {
    const std::uint32_t lo = load_u32_le(offsets + 4 * std::uint64_t(i));
    const std::uint32_t hi = load_u32_le(offsets + 4 * std::uint64_t(i) + 4);
    if (lo > hi || hi > entry_count) return {};
    return List(entries + 4 * std::uint64_t(lo), hi - lo);
  }

  Bytes bytes_;
  ModelCounts counts_;
  StringTable words_;
  const std::uint8_t* costs_ = nullptr;
  const std::uint8_t* bigram_offsets_ = nullptr;
  const std::uint8_t* bigram_entries_ = nullptr;
  const std::uint8_t* trigram_keys_ = nullptr;
  const std::uint8_t* trigram_offsets_ = nullptr;
  const std::uint8_t* trigram_entries_ = nullptr;
  StringTable roman_keys_;
  const std::uint8_t* roman_offsets_ = nullptr;
  const std::uint8_t* roman_entries_ = nullptr;
  SlotTable index_;
  std::shared_ptr<const std::vector<std::uint8_t>> owned_index_;  // a built word map
  std::unique_ptr<Lazy> lazy_;
};

}  // namespace kiv::core
