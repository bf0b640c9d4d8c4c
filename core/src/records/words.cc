#include "core/src/records/words.h"

#include "core/src/base/c_string.h"

namespace kiv::core {

Result<std::vector<UserWord>> read_user_words(std::string_view text) {
  return json::read_text<std::vector<UserWord>>(text);
}

std::string write_user_words(const std::vector<UserWord>& words, json::Form form) {
  return json::write_text(words, form);
}

void write_english_word(const EnglishWord& word, json::Writer& writer) {
  json::write_record(writer, word);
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

void write_english_row(const EnglishRow& row, json::Writer& writer) {
  writer.begin_object();
  json::write_fields(writer, row.word);
  writer.key("status");
  writer.string(row.status);
  writer.end_object();
}

std::string write_english_rows(std::span<const EnglishRow> rows) {
  json::Writer writer;
  writer.begin_array();
  for (const EnglishRow& row : rows) write_english_row(row, writer);
  writer.end_array();
  return writer.take();
}

char* english_words_json(std::span<const EnglishWord> words) {
  json::Writer writer;
  writer.begin_array();
  for (const EnglishWord& word : words) write_english_word(word, writer);
  writer.end_array();
  return into_c_string(writer.take());
}

char* english_rows_json(std::span<const EnglishRow> rows) {
  return into_c_string(write_english_rows(rows));
}

}  // namespace kiv::core

namespace kiv::core::json {

std::span<const FieldDef<UserWord>> RecordTable<UserWord>::fields() {
  static const FieldDef<UserWord> k[] = {
      field<&UserWord::id>("id"),
      field<&UserWord::roman>("roman", kRequired),
      field<&UserWord::text>("text", kRequired),
  };
  return k;
}

std::span<const FieldDef<EnglishWord>> RecordTable<EnglishWord>::fields() {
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

}  // namespace kiv::core::json
