// The Linux stand-ins of the registration seams, on the file-backed
// registry (core/src/platform/file_registry.h): the classes root HKCR
// beside the user root, and a profile store under HKLM laid out as the
// framework keeps its text services:
//   SOFTWARE\Microsoft\CTF\TIP\{clsid}\LanguageProfile\0x00000845\{profile}
//     Description, IconFile (strings), IconIndex, Enable (32-bit numbers)
//   SOFTWARE\Microsoft\CTF\TIP\{clsid}\Category\Category\{category}\{clsid}
//   SOFTWARE\Microsoft\CTF\TIP\{clsid}\Category\Item\{clsid}\{category}
// The readers below are what kiv-sim asks, as the framework would, before
// it loads a text service.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/src/platform/user_folder.h"
#include "tsf/src/registration.h"

namespace kiv::tsf {

struct RegistryRoots {
  std::filesystem::path classes;  // HKCR
  std::filesystem::path machine;  // HKLM
};

// Beside the user root of default_registry_root; none without one.
std::optional<RegistryRoots> registry_roots(const core::EnvLookup& env);

std::unique_ptr<ClassRegistry> file_class_registry(std::optional<std::filesystem::path> root);
std::unique_ptr<KeyboardProfiles> file_keyboard_profiles(
    std::optional<std::filesystem::path> root);

// The registered library of a COM class: the default value of its
// InprocServer32 key; none when the class is not registered.
std::optional<std::string> registered_library(const std::filesystem::path& classes_root,
                                              const Guid& clsid);
// The registered profile of a text service; none when there is none.
std::optional<ProfileRegistration> registered_profile(const std::filesystem::path& machine_root,
                                                      const Guid& clsid, uint16_t langid,
                                                      const Guid& profile);
// The categories a text service is registered in.
std::vector<Guid> registered_categories(const std::filesystem::path& machine_root,
                                        const Guid& clsid);

}  // namespace kiv::tsf
