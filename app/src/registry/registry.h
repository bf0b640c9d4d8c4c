// The Windows registry as the companion program uses it: the current
// user's and the machine's keys, in the 64-bit, the 32-bit or the caller's
// own view, with typed raw values, enumeration, creation, writes and
// deletion. Decoding a value is portable code below, so every rule about
// types is tested on Linux.
//
// Implementations: FileBackedRegistry (file_backed_registry.h, the Linux
// stand-in, shared with the engine and the text service's registration),
// the Windows registry (win32/), and FakeRegistry for tests. Any thread may
// call a Registry; an open key is used by one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/src/base/result.h"
#include "core/src/platform/registry_mirror.h"

namespace kiv::app {

enum class Hive { kCurrentUser, kLocalMachine };

// Which registry view a machine-wide key is read in: the program's own
// (kNone, no view flag), the 64-bit or the 32-bit one.
enum class RegistryView { kNone, k64, k32 };

// REG_DWORD_BIG_ENDIAN, which core::RegistryType leaves out.
inline constexpr uint32_t kRegDwordBigEndian = 5;

// An open key; closed when released.
class RegKey {
 public:
  virtual ~RegKey() = default;
  // None when the key holds no value of that name ("" is the default value).
  virtual std::optional<core::RegistryValue> value(std::string_view name) const = 0;
  // The names of the subkeys and of the values; one that cannot be read is
  // left out.
  virtual core::Result<std::vector<std::string>> subkey_names() const = 0;
  virtual core::Result<std::vector<std::string>> value_names() const = 0;
  // Only on a key from Registry::create. Creates or replaces one value.
  virtual core::Status set(std::string_view name, const core::RegistryValue& value) = 0;
  virtual core::Status remove_value(std::string_view name) = 0;
};

class Registry {
 public:
  virtual ~Registry() = default;
  // Opens `path` ("SOFTWARE\\...", backslash-separated) for reading.
  core::Result<std::unique_ptr<RegKey>> open(Hive hive, std::string_view path,
                                             RegistryView view = RegistryView::kNone) const {
    return open_key(hive, path, view);
  }
  // Opens `path` for reading and writing, creating it and its missing
  // parents.
  core::Result<std::unique_ptr<RegKey>> create(Hive hive, std::string_view path,
                                               RegistryView view = RegistryView::kNone) {
    return create_key(hive, path, view);
  }
  // Deletes the key with all its subkeys.
  core::Status remove_key(Hive hive, std::string_view path, RegistryView view = RegistryView::kNone) {
    return delete_key(hive, path, view);
  }

 private:
  virtual core::Result<std::unique_ptr<RegKey>> open_key(Hive hive, std::string_view path,
                                                         RegistryView view) const = 0;
  virtual core::Result<std::unique_ptr<RegKey>> create_key(Hive hive, std::string_view path,
                                                           RegistryView view) = 0;
  virtual core::Status delete_key(Hive hive, std::string_view path, RegistryView view) = 0;
};

// A number value: a REG_DWORD of four bytes, little-endian, or a
// REG_DWORD_BIG_ENDIAN; none for any other type or size.
std::optional<uint32_t> registry_number(const core::RegistryValue& value);
core::RegistryValue registry_dword(uint32_t number);

// One value read whole: text (REG_SZ, REG_EXPAND_SZ unexpanded, REG_MULTI_SZ
// joined by line feeds, trailing NULs dropped) or a number; none when the
// key does not open or the value is missing or of another type.
std::optional<std::string> read_registry_text(const Registry& registry, Hive hive, std::string_view path,
                                              std::string_view name, RegistryView view = RegistryView::kNone);
std::optional<uint32_t> read_registry_number(const Registry& registry, Hive hive, std::string_view path,
                                             std::string_view name, RegistryView view = RegistryView::kNone);
// Whether the key opens for reading.
bool registry_key_exists(const Registry& registry, Hive hive, std::string_view path,
                         RegistryView view = RegistryView::kNone);

}  // namespace kiv::app
