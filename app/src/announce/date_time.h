// Date-time texts as the maker's site writes them (RFC 3339), read into
// whole seconds since 1970-01-01 00:00:00 UTC. Every announcement rule
// compares these instants with the local clock. Pure; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kiv::app {

// "YYYY-MM-DD", then "T", "t" or a space, then "hh:mm:ss" with an optional
// fraction (dropped), then a zone: "Z", "z" or a sign ("+", "-" or U+2212)
// with "hh:mm". The date must exist; second 60 (a leap second) counts as
// 59. Nothing may come before or after. Instants before 1970 are negative.
std::optional<int64_t> parse_date_time(std::string_view text);

}  // namespace kiv::app
