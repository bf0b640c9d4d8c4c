// English words with Bangla spellings: the built-in list merged with the
// user's edits (english-words.json), handed out as rows with a status, and
// the helpers that look up inflected English words.
//
// EnglishWords takes no lock of its own: the engine keeps it behind one
// reader-writer lock, set_edits under the write lock and every lookup under
// the read lock. upsert and the free functions touch no shared state.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/src/base/result.h"

namespace kiv::core {

struct EnglishWord;
struct EnglishRow;

namespace embedded {
// The built-in English list document (a JSON array of English words).
std::span<const std::uint8_t> english_words_document();
}  // namespace embedded

class EnglishWords {
 public:
  // Parses a list document (a JSON array of English words) into the
  // built-in words; the edits start empty. Fails only when the document
  // does not parse.
  static Result<EnglishWords> load(std::string_view document);
  // The built-in list compiled into the program.
  static Result<EnglishWords> load_builtin();

  // An empty list, with no built-in words.
  EnglishWords();
  EnglishWords(EnglishWords&&) noexcept;
  EnglishWords& operator=(EnglishWords&&) noexcept;
  ~EnglishWords();

  // Replaces the user's edits and rebuilds the merged view. Never fails:
  // an edit without a letter a to z in its word is dropped, and an edit
  // without spellings removes the built-in word.
  void set_edits(std::vector<EnglishWord> edits);
  // The user's edits as last given, each normalised.
  const std::vector<EnglishWord>& edits() const;

  // The built-in entry of a text, normalised as an English word first.
  std::optional<EnglishWord> shipped(std::string_view text) const;
  // The merged entry under exactly this normalised key, or null.
  const EnglishWord* merged(std::string_view key) const;
  // Every built-in and added word with its status, sorted by `en`.
  std::vector<EnglishRow> rows() const;
  size_t shipped_size() const;

  // Adds or replaces the edit of `word` in `edits`, leaving no edit where
  // the word equals its built-in entry; keeps `edits` sorted by `en`.
  static void upsert(std::vector<EnglishWord>& edits, const std::optional<EnglishWord>& builtin,
                     const EnglishWord& word);

 private:
  struct Data;
  explicit EnglishWords(std::unique_ptr<Data> data);
  std::unique_ptr<Data> data_;
};

// Full Unicode lower-casing, then only a to z kept: "New York" -> "newyork".
std::string normalize_english_key(std::string_view text);
// Trimmed, nukta forms composed, zero-width non-joiners and joiners removed,
// but for a joiner between র and a virama (র‍্যাম keeps its য-phala).
std::string normalize_bangla_spelling(std::string_view text);
// Key normalised, spellings normalised, empty and repeated spellings dropped.
EnglishWord normalize_english_word(const EnglishWord& word);

// Whether the letters of a word are all lower case, capitalised or all
// upper case (school, School, SCHOOL).
bool is_plain_case(std::string_view text);
// The possible (stem, Bangla suffix) readings of a lower-case inflected
// English word, in the order to try them: "cities" -> (city, জ), (citie, স).
std::vector<std::pair<std::string, std::string>> english_inflections(std::string_view word);
// A Bangla spelling followed by a suffix, with য় between a vowel and a
// suffix that begins with a vowel sign.
std::string join_english_suffix(std::string_view spelling, std::string_view suffix);

}  // namespace kiv::core
