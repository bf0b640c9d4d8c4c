// The user's word lists: the personal dictionary's words (UserWord, the
// elements of user-dictionary.json) and English words with their Bangla
// spellings (EnglishWord, the elements of english-words.json and of the
// built-in English list), plus the rows the English list hands out
// (EnglishRow). The companion program writes both files; the engine reads
// them.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/src/base/json_fields.h"

namespace kiv::core {

struct UserWord {
  std::string id;     // given by the companion program; empty before
  std::string roman;  // what the user types
  std::string text;   // the Bangla text it stands for

  bool operator==(const UserWord&) const = default;
};

struct EnglishWord {
  std::string en;
  std::vector<std::string> bn;  // Bangla spellings, in the order offered
  bool bangla_first = false;    // Bangla suggestions may go ahead of `bn`
  bool checked = false;         // kept and handed back; nothing depends on it
  bool removed = false;         // drops a built-in word

  bool operator==(const EnglishWord&) const = default;
};

// One row of the English list as handed out; never read back.
struct EnglishRow {
  EnglishWord word;
  std::string status;  // "shipped", "changed", "added" or "removed"
};

// A JSON array of UserWord; `roman` and `text` are required.
Result<std::vector<UserWord>> read_user_words(std::string_view text);
std::string write_user_words(const std::vector<UserWord>& words, json::Form form);

// `removed` is written only when true; no key is required when read, and a
// `status` key is skipped like any unknown key.
Result<EnglishWord> read_english_word(std::string_view text);
Result<std::vector<EnglishWord>> read_english_words(std::string_view text);
std::string write_english_words(const std::vector<EnglishWord>& words, json::Form form);
// Compact; each row the word's keys, then `status`.
std::string write_english_rows(std::span<const EnglishRow> rows);

}  // namespace kiv::core

namespace kiv::core::json {

template <>
struct RecordTable<UserWord> {
  static constexpr std::string_view kName = "UserWord";
  static constexpr bool kStrictArray = false;
  static std::span<const FieldDef<UserWord>> fields();
};

template <>
struct RecordTable<EnglishWord> {
  static constexpr std::string_view kName = "EnglishWord";
  static constexpr bool kStrictArray = false;
  static std::span<const FieldDef<EnglishWord>> fields();
};

template <>
struct RecordTable<EnglishRow> {
  static constexpr std::string_view kName = "EnglishRow";
  static constexpr bool kStrictArray = false;
  static std::span<const FieldDef<EnglishRow>> fields();
};

}  // namespace kiv::core::json
