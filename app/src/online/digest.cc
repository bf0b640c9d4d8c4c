/*
 * Builds one-shot SHA-256 and hex helpers on top of the piecewise Sha256 class.
 */
#include "app/src/online/digest.h"

namespace kiv::app {

void Sha256::update(std::string_view bytes) {
  // Views the characters as unsigned bytes without copying them.
  update(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

std::array<uint8_t, 32> sha256(std::string_view bytes) {
  Sha256 digest;
  digest.update(bytes);
  return digest.finish();
}

std::string hex_lower(std::span<const uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    // For 0x3f the high four bits give "3", then the low four give "f".
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 0xF]);
  }
  return out;
}

std::string sha256_hex(std::string_view bytes) { return hex_lower(sha256(bytes)); }

}  // namespace kiv::app
