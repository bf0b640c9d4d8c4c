// UTF-8 / UTF-16 conversions and scalar-value helpers. Invalid input is
// replaced by U+FFFD where a conversion cannot fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kiv::core {

// True when the bytes are well-formed UTF-8 (no surrogates, no overlongs).
bool is_valid_utf8(std::string_view bytes);

// Decodes the scalar at `pos`, advancing it; a malformed sequence gives
// U+FFFD and advances one byte.
char32_t decode_utf8(std::string_view text, size_t& pos);

void append_utf8(std::string& out, char32_t scalar);
// Appends UTF-16 units as UTF-8; lone surrogates become U+FFFD.
void append_utf8(std::string& out, std::u16string_view units);
void append_utf16(std::u16string& out, char32_t scalar);

std::u16string utf8_to_utf16(std::string_view text);
// Lone surrogates become U+FFFD.
std::string utf16_to_utf8(std::u16string_view text);

std::u32string utf8_to_utf32(std::string_view text);
std::string utf32_to_utf8(std::u32string_view text);
// Bytes as UTF-8 text: well-formed UTF-8 as it is, each malformed sequence
// (as decode_utf8 reads it) as U+FFFD.
std::string lossy_utf8(std::string_view bytes);

// Number of Unicode scalar values.
size_t scalar_count(std::string_view text);

// The first and the last scalar value of a text; 0 for the empty text.
char32_t first_scalar(std::string_view text);
char32_t last_scalar(std::string_view text);
// Where the scalar value that ends at byte `end` (above 0) starts; a
// malformed tail counts as one byte.
size_t scalar_start_before(std::string_view text, size_t end);
// The last `limit` scalar values of the text.
std::string_view last_scalars(std::string_view text, size_t limit);
// The text without the scalar values at its end for which `drop` holds.
template <class Pred>
std::string_view drop_last_while(std::string_view text, Pred drop) {
  while (!text.empty()) {
    const size_t start = scalar_start_before(text, text.size());
    size_t pos = start;
    if (!drop(decode_utf8(text, pos))) break;
    text = text.substr(0, start);
  }
  return text;
}

// Number of UTF-16 units the UTF-8 text would take.
size_t utf16_length(std::string_view text);

// ASCII-only case folding.
inline char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }
inline char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }
inline bool is_ascii_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
std::string ascii_lowercase(std::string_view text);

// Whitespace as Unicode defines it (the White_Space property).
bool is_unicode_whitespace(char32_t c);
// Trims Unicode whitespace from both ends.
std::string_view trim(std::string_view text);

}  // namespace kiv::core
