/*
 * Converts the learning records between JSON text and structs; the field tables set the member
 * names, their order and which of them must be present. Learned and Shared are written indented,
 * as their files hold them, while Report and LearnedCounts are written compact.
 */
#include "core/src/records/learning.h"

namespace kiv::core {

Result<Learned> read_learned(std::string_view text) { return json::read_text<Learned>(text); }

std::string write_learned(const Learned& learned) {
  return json::write_text(learned, json::Form::Pretty);
}

Result<Shared> read_shared(std::string_view text) { return json::read_text<Shared>(text); }

std::string write_shared(const Shared& shared) { return json::write_text(shared, json::Form::Pretty); }

Result<Report> read_report(std::string_view text) { return json::read_text<Report>(text); }

std::string write_report(const Report& report) { return json::write_text(report); }

std::string write_learned_counts(const LearnedCounts& counts) { return json::write_text(counts); }

}  // namespace kiv::core

namespace kiv::core::json {

// No row is required, so {} reads as an empty record with seeded false. In array form the rows are
// positions: [{"a":1},{},{"b":2}] fills words, pairs and new_words, and seeded keeps its default.
std::span<const FieldDef<Learned>> RecordTable<Learned>::fields() {
  // The array is static because the returned span only refers to it and is used after the call
  // ends.
  static const FieldDef<Learned> k[] = {
      field<&Learned::words>("words"),
      field<&Learned::pairs>("pairs"),
      field<&Learned::new_words>("newWords"),
      field<&Learned::seeded>("seeded"),
  };
  return k;
}

std::span<const FieldDef<Shared>> RecordTable<Shared>::fields() {
  static const FieldDef<Shared> k[] = {
      field<&Shared::week>("week"),
      field<&Shared::words>("words"),
      field<&Shared::pairs>("pairs"),
  };
  return k;
}

std::span<const FieldDef<LearnedCounts>> RecordTable<LearnedCounts>::fields() {
  static const FieldDef<LearnedCounts> k[] = {
      field<&LearnedCounts::new_words>("newWords"),
      field<&LearnedCounts::words>("words"),
  };
  return k;
}

// A report lacking any row is rejected whole; as an array, five values fail with "invalid length
// 5".
std::span<const FieldDef<Report>> RecordTable<Report>::fields() {
  static const FieldDef<Report> k[] = {
      field<&Report::install_id>("installId", kRequired),
      field<&Report::platform>("platform", kRequired),
      field<&Report::version>("version", kRequired),
      field<&Report::week>("week", kRequired),
      field<&Report::words>("words", kRequired),
      field<&Report::pairs>("pairs", kRequired),
  };
  return k;
}

}  // namespace kiv::core::json
