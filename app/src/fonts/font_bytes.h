// Big-endian reads for font files, over the engine's byte spans. Every read
// names its offset within the view and is checked against the view's
// length first; out of range gives none, never a read past the end. Loads
// go through memcpy, never a struct laid over untrusted bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#include "core/src/base/le_bytes.h"

namespace kiv::app {

class BeBytes {
 public:
  BeBytes() = default;
  explicit BeBytes(core::Bytes bytes) : bytes_(bytes) {}

  std::size_t size() const { return bytes_.size(); }
  core::Bytes bytes() const { return bytes_; }

  // Whether `length` bytes from `at` lie inside the view.
  bool holds(std::uint64_t at, std::uint64_t length) const {
    return at <= bytes_.size() && length <= bytes_.size() - at;
  }

  std::optional<std::uint16_t> u16(std::uint64_t at) const {
    if (!holds(at, 2)) return std::nullopt;
    std::uint8_t b[2];
    std::memcpy(b, bytes_.data() + at, 2);
    return static_cast<std::uint16_t>(b[0] << 8 | b[1]);
  }

  std::optional<std::uint32_t> u32(std::uint64_t at) const {
    if (!holds(at, 4)) return std::nullopt;
    std::uint8_t b[4];
    std::memcpy(b, bytes_.data() + at, 4);
    return std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
  }

  // The `length` bytes from `at`, or none when they run past the end.
  std::optional<BeBytes> sub(std::uint64_t at, std::uint64_t length) const {
    if (!holds(at, length)) return std::nullopt;
    return BeBytes(bytes_.subspan(static_cast<std::size_t>(at), static_cast<std::size_t>(length)));
  }
  // Everything from `at` on.
  std::optional<BeBytes> from(std::uint64_t at) const {
    if (at > bytes_.size()) return std::nullopt;
    return sub(at, bytes_.size() - at);
  }

 private:
  core::Bytes bytes_;
};

}  // namespace kiv::app
