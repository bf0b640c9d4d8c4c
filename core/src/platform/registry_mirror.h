// The per-user registry as the engine reads it: the companion program keeps
// copies of three user files there for hosts that may not open the user
// folder (sandboxed applications). The interface hands out raw typed values;
// decoding them is portable code below.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/src/base/result.h"
#include "core/src/platform/stamp.h"

namespace kiv::core {

// Value types, numbered as the registry numbers them.
enum class RegistryType : uint32_t {
  None = 0,
  Sz = 1,
  ExpandSz = 2,
  Binary = 3,
  Dword = 4,
  MultiSz = 7,
  Qword = 11,
};

struct RegistryValue {
  uint32_t type = 0;
  std::string data;  // raw bytes

  bool operator==(const RegistryValue&) const = default;
};

// An open key; closed when released. Used by one thread at a time.
class RegistryKey {
 public:
  virtual ~RegistryKey() = default;
  // None when the key holds no value of that name.
  virtual std::optional<RegistryValue> value(std::string_view name) const = 0;
};

class RegistryMirror {
 public:
  virtual ~RegistryMirror() = default;
  // Opens `path` ("Software\\...", backslash-separated) below the current
  // user's root for reading. Any thread may call it.
  virtual Result<std::unique_ptr<RegistryKey>> open_user_key(std::string_view path) const = 0;
};

// The text of a string value (Sz, ExpandSz, MultiSz): UTF-16LE with invalid
// units as U+FFFD, trailing NULs dropped and, in a MultiSz, every other NUL
// as a line feed. None for any other type.
std::optional<std::string> registry_text(const RegistryValue& value);
// A Qword of exactly 8 bytes as milliseconds since 1970; none for any other
// type or size, or a time past Stamp's range.
std::optional<Stamp> registry_stamp(const RegistryValue& value);

// The values a writer stores: an Sz with its terminating NUL, a Qword.
RegistryValue registry_sz(std::string_view text);
RegistryValue registry_qword(uint64_t number);

}  // namespace kiv::core
