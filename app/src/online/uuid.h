// UUID texts: the strict hyphenated form that announcement ids and update
// requests must have, the looser spellings an installation id may be
// stored in, and the writing of a new version-4 id. Pure; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kiv::app {

// 36 characters: hex digits in either case grouped 8-4-4-4-12 by hyphens,
// nothing before or after (not even a line feed).
bool is_hyphenated_uuid(std::string_view text);

// The hyphenated form, 32 hex digits alone, the hyphenated form in braces,
// or behind "urn:uuid:" in any letter case.
bool is_uuid(std::string_view text);

// A version-4 UUID from 16 random bytes, lower-case and hyphenated.
std::string format_uuid_v4(std::array<uint8_t, 16> random);

}  // namespace kiv::app
