/*
 * Turns bytes into base64 text and back by regrouping 8-bit bytes and 6-bit digits, three bytes to
 * four digits. Both alphabets share the same loops and differ in their last two digits and in
 * whether "=" fills the last group. The string_view and base64url forms all end in the span
 * encoder. Decoding gives nothing at all, rather than a partial result, when it meets a wrong
 * length or character.
 */
#include "core/src/base/base64.h"

namespace kiv::core {

namespace {

constexpr std::string_view kStandardAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kUrlAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// The inverse of indexing the alphabet, or -1 for a character outside it. "=" gives -1 too, so
// fill anywhere but at the end makes decoding fail.
int digit_value(char c, Base64 alphabet) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  const std::string_view last = (alphabet == Base64::kStandard ? kStandardAlphabet : kUrlAlphabet).substr(62);
  if (c == last[0]) return 62;
  if (c == last[1]) return 63;
  return -1;
}

}  // namespace

std::string base64_encode(std::span<const uint8_t> bytes, Base64 alphabet) {
  const std::string_view digits = alphabet == Base64::kStandard ? kStandardAlphabet : kUrlAlphabet;
  std::string out;
  // Whole groups, rounded up: 4 bytes reserve 8 characters. Without fill the text may come out
  // shorter.
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t n = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    for (int shift : {18, 12, 6, 0}) out.push_back(digits[(n >> shift) & 63]);
  }
  // One byte left gives two digits and two bytes give three, the missing low bits being zero. The
  // single byte 0x4D gives digits 19 and 16, "TQ", and then "==" in the standard alphabet.
  if (const size_t rest = bytes.size() - i; rest > 0) {
    uint32_t n = uint32_t{bytes[i]} << 16;
    if (rest == 2) n |= uint32_t{bytes[i + 1]} << 8;
    out.push_back(digits[(n >> 18) & 63]);
    out.push_back(digits[(n >> 12) & 63]);
    if (rest == 2) out.push_back(digits[(n >> 6) & 63]);
    if (alphabet == Base64::kStandard) out.append(rest == 2 ? "=" : "==");
  }
  return out;
}

std::string base64_encode(std::string_view bytes, Base64 alphabet) {
  return base64_encode(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), alphabet);
}

std::string base64url(std::span<const uint8_t> bytes) { return base64_encode(bytes, Base64::kUrl); }
std::string base64url(std::string_view bytes) { return base64_encode(bytes, Base64::kUrl); }

std::optional<std::string> base64_decode(std::string_view text, Base64 alphabet) {
  if (alphabet == Base64::kStandard) {
    if (text.size() % 4 != 0) return std::nullopt;
    // At most two fill characters are removed; a third stays in the text and is refused as a
    // digit. Empty text passes and decodes to an empty string.
    size_t fill = 0;
    while (fill < 2 && fill < text.size() && text[text.size() - 1 - fill] == '=') ++fill;
    text.remove_suffix(fill);
  } else if (text.size() % 4 == 1) {
    return std::nullopt;
  }
  std::string out;
  out.reserve(text.size() / 4 * 3 + 2);
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    const int v = digit_value(c, alphabet);
    if (v < 0) return std::nullopt;
    bits = (bits << 6) | static_cast<uint32_t>(v);
    if (++count == 4) {
      out.push_back(static_cast<char>(bits >> 16));
      out.push_back(static_cast<char>(bits >> 8));
      out.push_back(static_cast<char>(bits));
      bits = 0;
      count = 0;
    }
  }
  if (count == 1) return std::nullopt;
  // Two digits hold 12 bits, of which the low 4 are dropped: "TQ" is 19 * 64 + 16 = 1232, and
  // shifted right by 4 that is 77, or 0x4D. Three digits hold 18 bits and drop 2.
  if (count == 2) {
    out.push_back(static_cast<char>(bits >> 4));
  } else if (count == 3) {
    out.push_back(static_cast<char>(bits >> 10));
    out.push_back(static_cast<char>(bits >> 2));
  }
  return out;
}

}  // namespace kiv::core
