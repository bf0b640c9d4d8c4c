// Levenshtein distance of two character sequences with unit costs for
// insertion, deletion and substitution; shared by the suggestion ranking and
// the spell checker.
#pragma once

#include <cstdint>
#include <string_view>

namespace kiv::core {

uint64_t edit_distance(std::u32string_view a, std::u32string_view b);

}  // namespace kiv::core
