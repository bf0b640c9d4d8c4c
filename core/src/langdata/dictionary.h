// Dictionary: a read-only view of the phonetic dictionary blob
// ("KIVDICT2"): the Bangla word list in tables by initial letter, each
// word with the id of the same word in the built-in language model, and
// the same words as a tree of letters for searches (word_tree.h).
//
// Viewing reads the header and the small table directory (names and
// starts) and checks that every section lies inside the bytes; the words
// are not decoded. Read from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/src/base/le_bytes.h"
#include "core/src/base/result.h"
#include "core/src/langdata/packed.h"
#include "core/src/langdata/string_table.h"
#include "core/src/langdata/word_tree.h"

namespace kiv::core {

class Model;

inline constexpr std::string_view kDictionaryMagic = "KIVDICT2";
inline constexpr std::uint32_t kNoModelId = 0xFFFFFFFF;

// Words [first, first + count) of the dictionary.
struct TableRange {
  std::uint32_t first = 0;
  std::uint32_t count = 0;
  friend bool operator==(const TableRange&, const TableRange&) = default;
};

class Dictionary {
 public:
  Dictionary() = default;
  static Result<Dictionary> view(Bytes bytes);
  // The built-in dictionary. Defined in kiv_langdata_builtin, which carries it.
  static Result<Dictionary> builtin();

  // The table of that exact name, or {0, 0}.
  TableRange table(std::string_view name) const;
  std::uint32_t table_count() const { return names_.size(); }
  std::string_view table_name(std::uint32_t i) const { return names_.entry(i); }
  std::uint32_t word_count() const { return words_.size(); }
  // Empty past the end and for bytes that are not valid UTF-8.
  std::string_view word(std::uint32_t index) const;
  // The model id of the word, or none when the model lacks it.
  std::optional<WordId> model_id(std::uint32_t index) const;
  // The words as a tree of letters.
  const WordTree& tree() const { return tree_; }
  // Whether the table of that name lists the word.
  bool contains(std::string_view table, std::string_view word) const;

  // The full walk of `kivdata check`: every word non-empty UTF-8, listed
  // once, in the table of its initial letter; with a model, every model id
  // matches the model's id of the same text; the tree holds every word.
  Status check(const Model* model) const;

 private:
  std::uint32_t table_start(std::uint32_t i) const {
    return load_u32_le(table_starts_ + 4 * std::uint64_t(i));
  }

  Bytes bytes_;
  const std::uint8_t* table_starts_ = nullptr;
  StringTable names_;
  StringTable words_;
  const std::uint8_t* model_ids_ = nullptr;
  WordTree tree_;
};

// The name of the table for a word by its initial letter ("k" for ক...), or
// empty when no table takes that letter. A vowel sign written alone goes in
// its vowel's table.
std::string_view dictionary_table_for(std::string_view word);
// The names of all tables, in ascending byte order.
const std::vector<std::string_view>& dictionary_table_names();

// Writes a dictionary of `words` (each must have a table; source order is
// kept within a table), with model ids from `model`.
Result<std::vector<std::uint8_t>> write_dictionary(const std::vector<std::string>& words,
                                                   const Model& model);

}  // namespace kiv::core
