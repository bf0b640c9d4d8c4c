// The Linux stand-in of the registry: the engine's file-backed layout
// (core/src/platform/file_registry.h) with one root folder per hive and
// view, side by side under "kiv/registry" of XDG_CONFIG_HOME (or
// ~/.config):
//   HKCU    the current user, every view (the engine's own root)
//   HKLM    the machine, in the 64-bit view and with no view flag (the
//           stand-in is a 64-bit system)
//   HKLM32  the machine in the 32-bit view
// As on Windows, the machine's "SOFTWARE\Classes" is the classes root:
// HKCR (HKCR32 in the 32-bit view), where the text service's registration
// writes its COM class (tsf/src/file_registration.h), so what it registers
// is what the probes read.
//
// Values are replaced atomically through a temporary sibling. Names are
// matched exactly, where Windows ignores case. Any thread.
#pragma once

#include <filesystem>
#include <optional>

#include "app/src/registry/registry.h"
#include "core/src/platform/user_folder.h"

namespace kiv::app {

struct RegistryFolders {
  std::filesystem::path user;        // HKCU
  std::filesystem::path machine;     // HKLM
  std::filesystem::path machine32;   // HKLM32
  std::filesystem::path classes;     // HKCR
  std::filesystem::path classes32;   // HKCR32

  // The five roots side by side in `base`.
  static RegistryFolders in(const std::filesystem::path& base);
};

// Beside the user root of core::default_registry_root; none without one.
std::optional<RegistryFolders> default_registry_folders(const core::EnvLookup& env);

class FileBackedRegistry final : public Registry {
 public:
  // Without folders every key is missing and nothing can be written.
  explicit FileBackedRegistry(std::optional<RegistryFolders> folders) : folders_(std::move(folders)) {}


 private:
  core::Result<std::unique_ptr<RegKey>> open_key(Hive hive, std::string_view path,
                                                 RegistryView view) const override;
  core::Result<std::unique_ptr<RegKey>> create_key(Hive hive, std::string_view path, RegistryView view) override;
  core::Status delete_key(Hive hive, std::string_view path, RegistryView view) override;

  struct Place {
    std::filesystem::path root;
    std::string path;  // below the root
  };
  core::Result<Place> place(Hive hive, std::string_view path, RegistryView view) const;

  std::optional<RegistryFolders> folders_;
};

// The registry of this platform: the Windows registry, or on Linux the
// file-backed one at its default folders.
std::unique_ptr<Registry> system_registry(const core::EnvLookup& env);

}  // namespace kiv::app
