// SHA-256 digests as lower-case hex text and unpadded base64url, as the
// lock names, the installer check and the sign-in challenge write them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/src/base/base64.h"

namespace kiv::app {

// A digest fed piece by piece (a file read in blocks). One thread at a time.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void update(std::span<const uint8_t> bytes);
  void update(std::string_view bytes);
  // The digest of everything fed so far; the object is used up.
  std::array<uint8_t, 32> finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

std::array<uint8_t, 32> sha256(std::string_view bytes);

// Two lower-case hex digits per byte, most significant nibble first.
std::string hex_lower(std::span<const uint8_t> bytes);

// The 64-digit hex digest of `bytes`.
std::string sha256_hex(std::string_view bytes);

// The SHA-1 digest of `bytes`, for the one protocol that fixes it (the
// window's call socket handshake); never for anything secret.
std::array<uint8_t, 20> sha1(std::string_view bytes);

// Unpadded base64url, from the house's one base64 module.
using core::base64url;

}  // namespace kiv::app
