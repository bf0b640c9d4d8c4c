// The per-user registry on Linux: a real store in files, shared by the
// engine (reading) and the companion program (writing).
//
// On-disk form, below a root folder (default_registry_root):
//   <root>/<key component>/.../<value name>.value
// Key paths are split at backslashes. Every byte of a component or value
// name outside A-Z a-z 0-9 space . _ - is written %XX (two uppercase hex
// digits), and so is a leading full stop, so no name can climb out of the
// root or hide. Names are matched exactly (the Windows registry ignores
// case; the engine's names are all lowercase). A value file holds the line
// "kiv-registry-value <type>\n", the type as a decimal number, followed by
// the value's raw bytes. Values are written through a temporary sibling, so
// a reader sees the old value or the new one, never a part.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/src/platform/registry_mirror.h"
#include "core/src/platform/user_folder.h"

namespace kiv::core {

// "kiv/registry/HKCU" in XDG_CONFIG_HOME or else in ~/.config; none when
// neither is set to an absolute path.
std::optional<std::filesystem::path> default_registry_root(const EnvLookup& env);

// The file holding one value, or none for an empty key path or key
// component.
std::optional<std::filesystem::path> registry_value_path(const std::filesystem::path& root,
                                                         std::string_view key_path,
                                                         std::string_view name);

class FileRegistryMirror final : public RegistryMirror {
 public:
  // Without a root every key is missing.
  explicit FileRegistryMirror(std::optional<std::filesystem::path> root) : root_(std::move(root)) {}
  Result<std::unique_ptr<RegistryKey>> open_user_key(std::string_view path) const override;

 private:
  std::optional<std::filesystem::path> root_;
};

// A file or folder name of this layout back to the key or value name it
// stands for (the value suffix not included); none when it is not one that
// escaping gives.
std::optional<std::string> unescape_registry_name(std::string_view file_name);

// Creates the key's folders when missing and replaces the value.
Status write_registry_value(const std::filesystem::path& root, std::string_view key_path,
                            std::string_view name, const RegistryValue& value);

}  // namespace kiv::core
