// Little-endian loads and stores for binary blobs. Loads go through memcpy,
// so they work at any alignment and never overlay a struct on untrusted
// bytes; callers check the offset against the span first.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace kiv::core {

using Bytes = std::span<const std::uint8_t>;

inline std::uint32_t load_u32_le(const std::uint8_t* p) {
  std::uint8_t b[4];
  std::memcpy(b, p, 4);
  return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
         std::uint32_t(b[3]) << 24;
}

inline std::uint64_t load_u64_le(const std::uint8_t* p) {
  return std::uint64_t(load_u32_le(p)) | std::uint64_t(load_u32_le(p + 4)) << 32;
}

inline void append_u32_le(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}

inline void append_u64_le(std::vector<std::uint8_t>& out, std::uint64_t v) {
  append_u32_le(out, std::uint32_t(v));
  append_u32_le(out, std::uint32_t(v >> 32));
}

inline void store_u32_le(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
}

inline std::string_view as_chars(Bytes bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

inline Bytes as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace kiv::core
