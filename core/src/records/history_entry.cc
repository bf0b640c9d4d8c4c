#include "core/src/records/history_entry.h"

#include "core/src/base/c_string.h"

namespace kiv::core {

std::string_view app_category_key(AppCategory category) { return json::enum_name(category); }

void write_history_entry(const HistoryEntry& entry, json::Writer& writer) {
  json::write_record(writer, entry);
}

Result<HistoryEntry> read_history_entry(std::string_view text) {
  return json::read_text<HistoryEntry>(text);
}

Result<std::vector<HistoryEntry>> read_history_entries(std::string_view text) {
  return json::read_text<std::vector<HistoryEntry>>(text);
}

char* history_entry_json(const HistoryEntry& entry) {
  return into_c_string(json::write_text(entry));
}

Result<InsightsInput> read_insights_input(std::string_view text) {
  return json::read_text<InsightsInput>(text);
}

}  // namespace kiv::core

namespace kiv::core::json {

std::span<const FieldDef<HistoryEntry>> RecordTable<HistoryEntry>::fields() {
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
  static const FieldDef<InsightsInput> k[] = {
      field<&InsightsInput::entries>("entries", kRequired),
      field<&InsightsInput::daily>("daily"),
      field<&InsightsInput::today>("today"),
  };
  return k;
}

}  // namespace kiv::core::json
