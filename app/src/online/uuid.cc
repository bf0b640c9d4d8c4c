/*
 * Recognises UUID spellings by reducing the wrapped ones to the strict hyphenated check, and
 * writes version-4 texts from raw bytes.
 */
#include "app/src/online/uuid.h"

#include "core/src/base/utf.h"

namespace kiv::app {

namespace {

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

bool is_hyphenated_uuid(std::string_view text) {
  if (text.size() != 36) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    // Groups of 8, 4, 4 and 4 digits put the hyphens at 8, 13, 18 and 23, leaving 12 digits.
    const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen ? text[i] != '-' : !is_hex(text[i])) return false;
  }
  return true;
}

bool is_uuid(std::string_view text) {
  if (text.size() == 32) {
    for (char c : text) {
      if (!is_hex(c)) return false;
    }
    return true;
  }
  // 38 is the 36 of the hyphenated form plus two braces; bare digits in braces fail.
  if (text.size() == 38 && text.front() == '{' && text.back() == '}') {
    return is_hyphenated_uuid(text.substr(1, 36));
  }
  constexpr std::string_view kUrn = "urn:uuid:";
  if (text.size() > kUrn.size() && core::ascii_lowercase(text.substr(0, kUrn.size())) == kUrn) {
    return is_hyphenated_uuid(text.substr(kUrn.size()));
  }
  return is_hyphenated_uuid(text);
}

std::string format_uuid_v4(std::array<uint8_t, 16> bytes) {
  // The high half of byte 6 becomes the version, so 0xFF turns into 0x4F.
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);
  // The top two bits of byte 8 become binary 10, the variant: 0xFF turns into 0xBF.
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    out.push_back(kDigits[bytes[i] >> 4]);
    out.push_back(kDigits[bytes[i] & 0xF]);
  }
  return out;
}

}  // namespace kiv::app
