// Base64 (RFC 4648) in its two alphabets: the standard one with "=" fill,
// which the line shell's raw bodies use, and the url-safe one without fill
// ("-" and "_" for "+" and "/"), which the sign-in tokens and challenge
// use. Pure; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kiv::core {

enum class Base64 {
  kStandard,  // "+" and "/", padded with "=" to a multiple of four
  kUrl,       // "-" and "_", no padding
};

std::string base64_encode(std::span<const uint8_t> bytes, Base64 alphabet);
std::string base64_encode(std::string_view bytes, Base64 alphabet);

// Unpadded base64url.
std::string base64url(std::span<const uint8_t> bytes);
std::string base64url(std::string_view bytes);

// The bytes of the text, or none when it is not base64 of that alphabet:
// standard text must carry its fill, url-safe text must not.
std::optional<std::string> base64_decode(std::string_view text, Base64 alphabet = Base64::kStandard);

}  // namespace kiv::core
