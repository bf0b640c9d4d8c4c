/*
 * Writes GUIDs as braced text and reads them back. The parser walks a single position through the
 * text: the small readers move it only when they succeed, and the first mismatch ends the parse
 * without a value.
 */
#include "tsf/src/com.h"

#include <cstdio>

namespace kiv::tsf {

std::string format_guid(const Guid& guid) {
  // 38 characters, braces and hyphens included, and the terminating null.
  char text[39];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(guid.data1), guid.data2, guid.data3, guid.data4[0],
                guid.data4[1], guid.data4[2], guid.data4[3], guid.data4[4], guid.data4[5],
                guid.data4[6], guid.data4[7]);
  return text;
}

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads `digits` hexadecimal digits at `pos` and moves past them.
std::optional<uint32_t> read_hex(std::string_view text, size_t& pos, size_t digits) {
  if (pos + digits > text.size()) return std::nullopt;
  uint32_t value = 0;
  for (size_t i = 0; i < digits; ++i) {
    const int d = hex_digit(text[pos + i]);
    if (d < 0) return std::nullopt;
    // Each digit shifts the value by four bits: "1F" gives 1, then 1 << 4 | 15 = 31. More than 8
    // digits would not fit.
    value = value << 4 | static_cast<uint32_t>(d);
  }
  pos += digits;
  return value;
}

bool read_char(std::string_view text, size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

}  // namespace

std::optional<Guid> parse_guid(std::string_view text) {
  Guid guid;
  size_t pos = 0;
  if (!read_char(text, pos, '{')) return std::nullopt;
  const auto d1 = read_hex(text, pos, 8);
  if (!d1 || !read_char(text, pos, '-')) return std::nullopt;
  const auto d2 = read_hex(text, pos, 4);
  if (!d2 || !read_char(text, pos, '-')) return std::nullopt;
  const auto d3 = read_hex(text, pos, 4);
  if (!d3 || !read_char(text, pos, '-')) return std::nullopt;
  guid.data1 = *d1;
  guid.data2 = static_cast<uint16_t>(*d2);
  guid.data3 = static_cast<uint16_t>(*d3);
  for (int i = 0; i < 8; ++i) {
    // The last hyphen falls after the first two bytes of data4; the other bytes follow each other
    // directly.
    if (i == 2 && !read_char(text, pos, '-')) return std::nullopt;
    const auto byte = read_hex(text, pos, 2);
    if (!byte) return std::nullopt;
    guid.data4[i] = static_cast<uint8_t>(*byte);
  }
  // The length test refuses trailing text, even a single space after the brace.
  if (!read_char(text, pos, '}') || pos != text.size()) return std::nullopt;
  return guid;
}

}  // namespace kiv::tsf
