/*
 * Reads and writes the typing statistics as JSON, with the field table below giving the key names
 * and their order.
 */
#include "core/src/records/stats.h"

namespace kiv::core {

Result<Stats> read_stats_text(std::string_view text) { return json::read_text<Stats>(text); }

std::string write_stats_text(const Stats& stats) {
  return json::write_text(stats, json::Form::Pretty);
}

}  // namespace kiv::core

namespace kiv::core::json {

// Also the positions of the array form: [{},3,4] means 3 fixes and 4 picks.
std::span<const FieldDef<Stats>> RecordTable<Stats>::fields() {
  static const FieldDef<Stats> k[] = {
      field<&Stats::daily>("daily"),
      field<&Stats::fixes>("fixes"),
      field<&Stats::picks>("picks"),
  };
  return k;
}

}  // namespace kiv::core::json
