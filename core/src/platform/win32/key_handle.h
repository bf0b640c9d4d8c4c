// One open key of the Windows registry, closed when it goes, with the
// typed reads and writes of the system's registry adapters: the companion
// program's Registry (app/src/registry/win32), the text service's user
// registry and class registration (tsf/src/win32). Failures are the
// registry's own status codes, for each caller to say in its own terms.
// Names and paths are UTF-8 here and UTF-16 to the system. Used by one
// thread at a time.
#pragma once

#include "sdk/win32/windows_prelude.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/src/platform/registry_mirror.h"

namespace kiv::core::win32 {

class KeyHandle {
 public:
  KeyHandle() = default;
  KeyHandle(KeyHandle&& other) noexcept;
  KeyHandle& operator=(KeyHandle&& other) noexcept;
  KeyHandle(const KeyHandle&) = delete;
  KeyHandle& operator=(const KeyHandle&) = delete;
  ~KeyHandle();

  // Opens `path` below `root` with `access` (a view flag included).
  static LSTATUS open(HKEY root, std::string_view path, REGSAM access, KeyHandle& out);
  // The same, creating the key and its missing parents.
  static LSTATUS create(HKEY root, std::string_view path, REGSAM access, KeyHandle& out);
  // Deletes `path` with everything below it.
  static LSTATUS delete_tree(HKEY root, std::string_view path);
  // Deletes the key `path` alone, in the view `view_flag` names.
  static LSTATUS delete_key(HKEY root, std::string_view path, REGSAM view_flag);

  HKEY get() const { return key_; }

  // A value's type and raw bytes ("" names the default value); none when
  // it is missing or cannot be read.
  std::optional<RegistryValue> value(std::string_view name) const;
  // Creates or replaces a value; none names the default value.
  LSTATUS set(std::optional<std::string_view> name, const RegistryValue& value);
  LSTATUS remove_value(std::string_view name);
  // Deletes every subkey and value below the key, which stays.
  LSTATUS clear();
  // The names of the subkeys or of the values; a name longer than 2,048
  // UTF-16 units is left out.
  LSTATUS subkey_names(std::vector<std::string>& out) const;
  LSTATUS value_names(std::vector<std::string>& out) const;

 private:
  HKEY key_ = nullptr;
};

}  // namespace kiv::core::win32
