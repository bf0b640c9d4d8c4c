// Levenshtein distance over Unicode scalar values, unit costs.
#pragma once

#include <cstddef>
#include <string_view>

namespace kiv::core {

size_t edit_distance(std::u32string_view a, std::u32string_view b);

}  // namespace kiv::core
