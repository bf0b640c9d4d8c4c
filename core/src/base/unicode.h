// Unicode case mapping and properties (backed by ICU).
#pragma once

#include <string>
#include <string_view>

namespace kiv::core {

// Full Unicode lower- and upper-casing (one character may map to several).
std::string to_lower_full(std::string_view text);
std::string to_upper_full(std::string_view text);

// The Alphabetic property.
bool is_alphabetic(char32_t c);
// The Uppercase_Letter category (Lu).
bool is_uppercase_letter(char32_t c);

}  // namespace kiv::core
