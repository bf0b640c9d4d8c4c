/*
 * Converts history entries, lists of them and insights input between JSON text and records. The
 * functions only forward to the json templates, which take the keys and the required marks from
 * the field tables below.
 */
#include "core/src/records/history_entry.h"

namespace kiv::core {

std::string_view app_category_key(AppCategory category) { return json::enum_name(category); }

Result<HistoryEntry> read_history_entry(std::string_view text) {
  return json::read_text<HistoryEntry>(text);
}

Result<std::vector<HistoryEntry>> read_history_entries(std::string_view text) {
  return json::read_text<std::vector<HistoryEntry>>(text);
}

std::string write_history_entry(const HistoryEntry& entry) { return json::write_text(entry); }

std::string write_history_entries(const std::vector<HistoryEntry>& entries) {
  return json::write_text(entries);
}

Result<InsightsInput> read_insights_input(std::string_view text) {
  return json::read_text<InsightsInput>(text);
}

}  // namespace kiv::core

namespace kiv::core::json {

std::span<const FieldDef<HistoryEntry>> RecordTable<HistoryEntry>::fields() {
  // The order matters: keys are written in it, and the array form is read by position, so
  // [7,1,2,"a","A","t"] gives id 7. Without "id" the member keeps its default 0.
  static const FieldDef<HistoryEntry> k[] = {
      field<&HistoryEntry::id>("id"),
      field<&HistoryEntry::started>("started", kRequired),
      field<&HistoryEntry::ended>("ended", kRequired),
      field<&HistoryEntry::app_id>("appId", kRequired),
      field<&HistoryEntry::app_name>("appName", kRequired),
      field<&HistoryEntry::text>("text", kRequired),
  };
  return k;
}

std::span<const FieldDef<InsightsInput>> RecordTable<InsightsInput>::fields() {
  // {"entries":[]} is enough: daily stays empty and today unset.
  static const FieldDef<InsightsInput> k[] = {
      field<&InsightsInput::entries>("entries", kRequired),
      field<&InsightsInput::daily>("daily"),
      field<&InsightsInput::today>("today"),
  };
  return k;
}

}  // namespace kiv::core::json
