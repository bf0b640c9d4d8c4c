/*
 * Reads and writes the word lists as JSON by handing vectors of records to the generic reader and
 * writer. The three field tables below hold the key names, the order and the rules for missing
 * keys. An English row has no reader; its table flattens the word inside it, so that word and
 * status share one object.
 */
#include "core/src/records/words.h"

namespace kiv::core {

Result<std::vector<UserWord>> read_user_words(std::string_view text) {
  return json::read_text<std::vector<UserWord>>(text);
}

std::string write_user_words(const std::vector<UserWord>& words, json::Form form) {
  return json::write_text(words, form);
}

Result<EnglishWord> read_english_word(std::string_view text) {
  return json::read_text<EnglishWord>(text);
}

Result<std::vector<EnglishWord>> read_english_words(std::string_view text) {
  return json::read_text<std::vector<EnglishWord>>(text);
}

std::string write_english_words(const std::vector<EnglishWord>& words, json::Form form) {
  return json::write_text(words, form);
}

// The rows are copied into a vector, and that copy is written as one JSON array.
std::string write_english_rows(std::span<const EnglishRow> rows) {
  return json::write_text(std::vector<EnglishRow>(rows.begin(), rows.end()));
}

}  // namespace kiv::core

namespace kiv::core::json {

std::span<const FieldDef<UserWord>> RecordTable<UserWord>::fields() {
  // id may be missing from an object, but it still takes the first place in the array form:
  // ["7","tumi",...] is id, then roman.
  static const FieldDef<UserWord> k[] = {
      field<&UserWord::id>("id"),
      field<&UserWord::roman>("roman", kRequired),
      field<&UserWord::text>("text", kRequired),
  };
  return k;
}

std::span<const FieldDef<EnglishWord>> RecordTable<EnglishWord>::fields() {
  // The lambda returns true to leave the key out, so removed appears only on words that are
  // removed.
  static const FieldDef<EnglishWord> k[] = {
      field<&EnglishWord::en>("en"),
      field<&EnglishWord::bn>("bn"),
      field<&EnglishWord::bangla_first>("banglaFirst"),
      field<&EnglishWord::checked>("checked"),
      field<&EnglishWord::removed>("removed", kOptional,
                                   [](const EnglishWord& w) { return !w.removed; }),
  };
  return k;
}

std::span<const FieldDef<EnglishRow>> RecordTable<EnglishRow>::fields() {
  // Repeats the keys of EnglishWord through the nested member, so a key added to that table must
  // be added here too or the rows will lack it. The leave-out test is repeated because it receives
  // the row, not the word.
  static const FieldDef<EnglishRow> k[] = {
      nested_field<&EnglishRow::word, &EnglishWord::en>("en"),
      nested_field<&EnglishRow::word, &EnglishWord::bn>("bn"),
      nested_field<&EnglishRow::word, &EnglishWord::bangla_first>("banglaFirst"),
      nested_field<&EnglishRow::word, &EnglishWord::checked>("checked"),
      nested_field<&EnglishRow::word, &EnglishWord::removed>(
          "removed", kOptional, [](const EnglishRow& r) { return !r.word.removed; }),
      field<&EnglishRow::status>("status"),
  };
  return k;
}

}  // namespace kiv::core::json
