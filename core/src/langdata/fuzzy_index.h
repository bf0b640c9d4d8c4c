// FuzzyIndex: the index from a consonant skeleton to the model words that
// share it ("KIVFUZ2"). The built-in one is a blob read in place; for a
// model file the same layout is built in memory on the first fuzzy lookup
// and kept with that model. Read-only once made; read from any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "core/src/base/le_bytes.h"
#include "core/src/base/result.h"
#include "core/src/langdata/packed.h"
#include "core/src/langdata/slot_table.h"
#include "core/src/langdata/string_table.h"

namespace kiv::core {

class Model;

inline constexpr std::string_view kFuzzyMagic{"KIVFUZ2\0", 8};

class FuzzyIndex {
 public:
  FuzzyIndex() = default;
  // Checks the header and that every section lies inside `bytes`, which
  // must outlive the view.
  static Result<FuzzyIndex> view(Bytes bytes);
  // An index over words 1 to V-1 of the model, owning its bytes.
  static Result<FuzzyIndex> build(const Model& model);

  // The ids under the skeleton, ascending; empty when it is not a key.
  WordIdList word_ids(std::string_view skeleton) const;

  std::uint32_t key_count() const { return keys_.size(); }
  std::uint32_t id_count() const { return id_count_; }
  std::string_view key(std::uint32_t i) const { return keys_.entry(i); }
  const SlotTable& slots() const { return slots_; }

  // The full walk of `kivdata check`: keys unique, ids ascending under each
  // key, keys in order of their lowest id; with a model, every word under
  // its own skeleton exactly once.
  Status check(const Model* model) const;

 private:
  std::uint32_t value_offset(std::uint32_t i) const {
    return load_u32_le(value_offsets_ + 4 * std::uint64_t(i));
  }

  std::shared_ptr<const std::vector<std::uint8_t>> owned_;
  Bytes bytes_;
  SlotTable slots_;
  StringTable keys_;
  const std::uint8_t* value_offsets_ = nullptr;
  const std::uint8_t* ids_ = nullptr;
  std::uint32_t id_count_ = 0;
};

// The model words whose consonant skeleton is `skeleton`, through the
// model's fuzzy index (attached, or built once on first use).
WordIdList fuzzy_word_ids(const Model& model, std::string_view skeleton);

// Writes the index of the model's words 1 to V-1 under their skeletons.
Result<std::vector<std::uint8_t>> write_fuzzy_index(const Model& model);

}  // namespace kiv::core

namespace kiv::core {

// A model over the three blobs of one data set: the word index for its
// lookups (or a word map when the index does not cover the vocabulary) and
// the fuzzy index attached when it views cleanly.
Result<Model> model_with_indexes(Bytes model, Bytes word_index, Bytes fuzzy_index);

}  // namespace kiv::core
