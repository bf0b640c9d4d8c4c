// Unicode case mapping and properties, from tables generated at build time
// out of the Unicode data files (the Unicode version of the Linux build's
// ICU, against which a test checks them).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kiv::core {

// Full Unicode lower- and upper-casing, as for the root locale: one
// character may map to several (ß to SS), and a capital sigma at the end of
// a word lowers to final sigma. Bytes that are not UTF-8 are kept as they
// are.
std::string to_lower_full(std::string_view text);
std::string to_upper_full(std::string_view text);

// The Alphabetic property.
bool is_alphabetic(char32_t c);
// The Uppercase_Letter category (Lu).
bool is_uppercase_letter(char32_t c);

// The general category, numbered as ICU numbers it.
enum class GeneralCategory : std::uint8_t {
  kUnassigned, kUppercaseLetter, kLowercaseLetter, kTitlecaseLetter, kModifierLetter,
  kOtherLetter, kNonspacingMark, kEnclosingMark, kSpacingMark, kDecimalNumber,
  kLetterNumber, kOtherNumber, kSpaceSeparator, kLineSeparator, kParagraphSeparator,
  kControl, kFormat, kPrivateUse, kSurrogate, kDashPunctuation, kOpenPunctuation,
  kClosePunctuation, kConnectorPunctuation, kOtherPunctuation, kMathSymbol,
  kCurrencySymbol, kModifierSymbol, kOtherSymbol, kInitialPunctuation, kFinalPunctuation,
};
// Values above U+10FFFF are unassigned.
GeneralCategory general_category(char32_t c);

// The Unicode version of the tables ("15.0.0").
std::string_view unicode_version();

}  // namespace kiv::core
