// The two rules every version text from outside is judged by: whether it is
// well formed, and whether it names a release newer than this program. Pure
// functions, safe on any thread.
#pragma once

#include <string_view>

namespace kiv::app {

// This program's own version, the one both comparisons measure against.
inline constexpr std::string_view kOwnVersion = "0.1.9";

// Two to four full-stop separated parts of 1 to 5 ASCII digits, no part of
// two or more digits starting with "0".
bool is_valid_version(std::string_view text);

// Whether `text` is newer than kOwnVersion, part by part as numbers. A part
// that is not an optional "+" and digits, or does not fit 64 bits, counts
// as 0, and a missing part as 0. Used by the update side.
bool is_newer_version(std::string_view text);

// The same comparison with 32-bit parts, as the announcement rules use it.
bool version_newer_than_own(std::string_view text);

}  // namespace kiv::app
