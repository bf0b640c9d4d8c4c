/*
 * Retries an open against a replaceable clock, and converts UTF-16 text to bytes and back by
 * shifts, so the bytes are little-endian whatever the host's order.
 */
#include "core/src/platform/clipboard.h"

namespace kiv::core {

std::string ClipboardFormat::label() const { return registered() ? std::string(name) : std::to_string(number); }

bool retry_open(const OpenRetries& retries, const std::function<bool()>& try_open) {
  const SystemMonotonicClock system;
  const MonotonicClock& clock = retries.clock ? *retries.clock : system;
  for (int attempt = 1;; ++attempt) {
    if (try_open()) return true;
    // Checked after the try, so a count of 0 still tries once and no pause follows the last
    // failure.
    if (attempt >= retries.attempts) return false;
    clock.sleep_for(retries.pause);
  }
}

std::string utf16le_bytes(std::u16string_view units) {
  std::string bytes;
  bytes.reserve(units.size() * 2);
  for (const char16_t u : units) {
    bytes.push_back(static_cast<char>(u & 0xFF));
    bytes.push_back(static_cast<char>(u >> 8));
  }
  return bytes;
}

std::optional<std::u16string> utf16le_units(std::string_view bytes) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  std::u16string units(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i) {
    // The uint8_t casts keep a byte such as 0x95 from being sign-extended into the high half.
    units[i] = static_cast<char16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                     static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
  }
  return units;
}

}  // namespace kiv::core
