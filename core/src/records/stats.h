// The typing statistics of stats.json: Bangla words committed per local
// day, and how often the user picked another candidate than the default or
// committed a corrected default. The engine context counts them; the
// companion program and the insights read the file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/src/base/json_fields.h"

namespace kiv::core {

struct Stats {
  // Keyed by the local date as "%Y-%m-%d"; written in no fixed order.
  std::unordered_map<std::string, uint64_t> daily;
  uint64_t fixes = 0;
  uint64_t picks = 0;

  bool operator==(const Stats&) const = default;
};

// Every key optional; a key given twice, a negative or fractional count, or
// anything but whitespace after the value is an error.
Result<Stats> read_stats_text(std::string_view text);
// The pretty form, keys in the order daily, fixes, picks.
std::string write_stats_text(const Stats& stats);

}  // namespace kiv::core

namespace kiv::core::json {

template <>
struct RecordTable<Stats> {
  static constexpr std::string_view kName = "Stats";
  static constexpr bool kStrictArray = false;
  static std::span<const FieldDef<Stats>> fields();
};

}  // namespace kiv::core::json
