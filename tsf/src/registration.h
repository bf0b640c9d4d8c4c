// Registering the text service with the system: the COM class under the
// classes root (its name, the library's path, the threading model) and the
// keyboard input profile with its three categories. Registration stops at
// the first step that fails and answers its HRESULT, leaving what was
// written; unregistration tries every step and answers S_OK.
//
// The seams: ClassRegistry (the classes root of the registry; on Linux the
// file-backed registry) and KeyboardProfiles (the framework's profile and
// category managers; on Linux a file-backed store). Run on the caller's
// thread (regsvr32, kiv-sim register).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tsf/src/com.h"

namespace kiv::tsf {

inline constexpr Guid kTextServiceClsid = {0x2CF33833, 0x82FA, 0x4121,
                                           {0xA5, 0x23, 0x2C, 0xAA, 0x87, 0x43, 0x49, 0x0D}};
inline constexpr Guid kProfileGuid = {0xDB2363E2, 0x0896, 0x4AD3,
                                      {0x99, 0x6C, 0xB5, 0x90, 0x85, 0x69, 0x77, 0x01}};
inline constexpr uint16_t kProfileLangId = 0x0845;
inline constexpr std::string_view kServiceDescription = "Kiv Keyboard - Quorlen";
inline constexpr std::string_view kThreadingModel = "Apartment";

inline constexpr Guid kCategoryTipKeyboard = {0x34745C63, 0xB2F0, 0x4784,
                                              {0x8B, 0x67, 0x5E, 0x12, 0xC8, 0x70, 0x1A, 0x31}};
inline constexpr Guid kCategoryUiElementEnabled = {
    0x49D2F9CF, 0x1F5E, 0x11D7, {0xA6, 0xD3, 0x00, 0x06, 0x5B, 0x84, 0x43, 0x5C}};
inline constexpr Guid kCategoryImmersiveSupport = {
    0x13A016DF, 0x560B, 0x46CD, {0x94, 0x7A, 0x4C, 0x3A, 0xF1, 0xE0, 0xE3, 0x5D}};
// In the order they are registered and unregistered.
inline constexpr Guid kServiceCategories[] = {kCategoryTipKeyboard, kCategoryUiElementEnabled,
                                             kCategoryImmersiveSupport};

// "CLSID\{2CF33833-82FA-4121-A523-2CAA8743490D}".
std::string class_key_path();

// A key opened for writing; closed when dropped.
class ClassKey {
 public:
  virtual ~ClassKey() = default;
  // A string value; no name sets the key's default value.
  virtual HResult set_string(std::optional<std::string_view> name, std::string_view text) = 0;
};

class ClassRegistry {
 public:
  virtual ~ClassRegistry() = default;
  // Creates (or opens) a key below the classes root; paths use backslashes.
  virtual HResult create_key(std::string_view path, std::unique_ptr<ClassKey>* out) = 0;
  // Removes the key with every subkey.
  virtual HResult delete_tree(std::string_view path) = 0;
};

struct ProfileRegistration {
  Guid clsid;
  uint16_t langid = 0;
  Guid profile;
  std::string description;
  std::string icon_file;
  uint32_t icon_index = 0;
  bool enabled = true;
};

class ProfileManager {
 public:
  virtual ~ProfileManager() = default;
  virtual HResult register_profile(const ProfileRegistration& profile) = 0;
  virtual HResult unregister_profile(const Guid& clsid, uint16_t langid, const Guid& profile) = 0;
};

class CategoryManager {
 public:
  virtual ~CategoryManager() = default;
  virtual HResult register_category(const Guid& clsid, const Guid& category) = 0;
  virtual HResult unregister_category(const Guid& clsid, const Guid& category) = 0;
};

class KeyboardProfiles {
 public:
  virtual ~KeyboardProfiles() = default;
  virtual HResult profile_manager(std::unique_ptr<ProfileManager>* out) = 0;
  virtual HResult category_manager(std::unique_ptr<CategoryManager>* out) = 0;
};

// `library` is the library's own full path.
HResult register_server(ClassRegistry& classes, KeyboardProfiles& profiles,
                        const std::filesystem::path& library);
HResult unregister_server(ClassRegistry& classes, KeyboardProfiles& profiles);

}  // namespace kiv::tsf
