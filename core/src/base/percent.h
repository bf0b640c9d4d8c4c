// Hexadecimal digits and percent-encoding ("%E0%A6%95"), as addresses,
// form bodies and request headers carry text. Each caller keeps its own
// rules on top: whether "+" is a space, and what it makes of bytes that are
// not UTF-8 (lossy_utf8 in utf.h). Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

namespace kiv::core {

// The value of a hexadecimal digit of either case, or -1.
int hex_digit_value(char c);

enum class PlusSign { kKept, kSpace };

// Each "%" followed by two hexadecimal digits becomes that byte; any other
// "%" stays as it is. With PlusSign::kSpace a "+" becomes a space (the form
// encoding); "%2B" is a "+" either way. The result is bytes, not
// necessarily UTF-8.
std::string percent_decode(std::string_view text, PlusSign plus = PlusSign::kKept);

// Every byte but the unreserved ones (letters, digits, "-._~") and those in
// `kept` becomes "%" and two upper-case hexadecimal digits.
std::string percent_encode(std::string_view bytes, std::string_view kept = {});

}  // namespace kiv::core
