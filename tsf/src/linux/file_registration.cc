/*
 * Keeps COM class and text service registrations as folders and value files below a root folder.
 * Writers and readers build their key names with the same helpers, tip_key and profile_key, so a
 * change of layout there reaches both sides. Keys become folders through key_folder, values go
 * through the core file registry, and failures are turned into Win32-coded HResults. The class
 * registry and the keyboard profiles accept a missing root and report it on each call that needs
 * it, so they can be created before anyone knows whether a root exists.
 */
#include "tsf/src/linux/file_registration.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "core/src/platform/file_registry.h"
#include "core/src/platform/registry_mirror.h"

namespace kiv::tsf {

namespace fs = std::filesystem;

namespace {

// ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED,
// ERROR_GEN_FAILURE.
constexpr uint32_t kFileNotFound = 2;
constexpr uint32_t kPathNotFound = 3;
constexpr uint32_t kAccessDenied = 5;
constexpr uint32_t kGeneralFailure = 31;

// Only a missing item and a denied access keep a code of their own; every other failure becomes
// the general one.
HResult status_result(const core::Status& status) {
  if (status.ok()) return kSOk;
  switch (status.error().code) {
    case core::ErrorCode::Missing:
      return hresult_from_win32(kFileNotFound);
    case core::ErrorCode::AccessDenied:
      return hresult_from_win32(kAccessDenied);
    default:
      return hresult_from_win32(kGeneralFailure);
  }
}

// Linux reports a refusal either as EACCES or as EPERM, and both become access denied.
HResult error_result(const std::error_code& error) {
  if (!error) return kSOk;
  if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted) {
    return hresult_from_win32(kAccessDenied);
  }
  return hresult_from_win32(kGeneralFailure);
}

// The folder of a key; none for a path with an empty component.
std::optional<fs::path> key_folder(const fs::path& root, std::string_view key) {
  // Asks for the path of the key's default value, the one with the empty name, and takes its
  // parent. That leaves the spelling of folder names to the core registry, so folders made here
  // match the ones its value writes use.
  std::optional<fs::path> value = core::registry_value_path(root, key, "");
  if (!value) return std::nullopt;
  return value->parent_path();
}

HResult make_key(const fs::path& root, std::string_view key) {
  const std::optional<fs::path> folder = key_folder(root, key);
  if (!folder) return kEInvalidArg;
  std::error_code error;
  // A folder that already exists is no error here, so registering twice succeeds.
  fs::create_directories(*folder, error);
  return error_result(error);
}

HResult remove_key(const fs::path& root, std::string_view key) {
  const std::optional<fs::path> folder = key_folder(root, key);
  if (!folder) return kEInvalidArg;
  std::error_code error;
  // remove_all does not treat a missing folder as an error; it returns a count of 0. The count is
  // what tells a key that was never there from one that was removed.
  const auto removed = fs::remove_all(*folder, error);
  if (error) return error_result(error);
  return removed == 0 ? hresult_from_win32(kFileNotFound) : kSOk;
}

core::RegistryValue dword(uint32_t number) {
  std::string bytes(4, '\0');
  // Lowest byte first, whatever the machine's own byte order: 0x12345678 is stored as 78 56 34 12.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(number >> (8 * i) & 0xFF);
  return {static_cast<uint32_t>(core::RegistryType::Dword), bytes};
}

std::optional<uint32_t> read_dword(const core::RegistryValue& value) {
  if (value.type != static_cast<uint32_t>(core::RegistryType::Dword) || value.data.size() != 4) {
    return std::nullopt;
  }
  uint32_t number = 0;
  // Runs from the last byte to the first to undo dword: 45 08 00 00 gives 0x845. The cast to
  // uint8_t keeps a byte of 0x80 or more from being sign-extended and setting all the higher bits.
  for (int i = 3; i >= 0; --i) number = number << 8 | static_cast<uint8_t>(value.data[i]);
  return number;
}

std::string tip_key(const Guid& clsid) {
  return "SOFTWARE\\Microsoft\\CTF\\TIP\\" + format_guid(clsid);
}

std::string profile_key(const Guid& clsid, uint16_t langid, const Guid& profile) {
  // "0x", eight digits and the closing zero fill the 11 bytes exactly. A 16-bit langid cannot need
  // more digits; 0x845 becomes 0x00000845.
  char lang[11];
  std::snprintf(lang, sizeof lang, "0x%08X", static_cast<unsigned>(langid));
  return tip_key(clsid) + "\\LanguageProfile\\" + lang + "\\" + format_guid(profile);
}

// Holds its own copies of the root and the path, so it stays usable after the registry that made
// it is gone. A missing value name means the key's default value, written under the empty name.
class FileClassKey final : public ClassKey {
 public:
  FileClassKey(fs::path root, std::string path) : root_(std::move(root)), path_(std::move(path)) {}
  HResult set_string(std::optional<std::string_view> name, std::string_view text) override {
    return status_result(
        core::write_registry_value(root_, path_, name.value_or(""), core::registry_sz(text)));
  }

 private:
  fs::path root_;
  std::string path_;
};

class FileClassRegistry final : public ClassRegistry {
 public:
  explicit FileClassRegistry(std::optional<fs::path> root) : root_(std::move(root)) {}
  HResult create_key(std::string_view path, std::unique_ptr<ClassKey>* out) override {
    if (!root_) return hresult_from_win32(kPathNotFound);
    // The folder is made first, so a key exists even if no value is ever written to it. On failure
    // the caller's pointer is left untouched.
    const HResult hr = make_key(*root_, path);
    if (failed(hr)) return hr;
    *out = std::make_unique<FileClassKey>(*root_, std::string(path));
    return kSOk;
  }
  HResult delete_tree(std::string_view path) override {
    if (!root_) return hresult_from_win32(kPathNotFound);
    return remove_key(*root_, path);
  }

 private:
  std::optional<fs::path> root_;
};

class FileProfileManager final : public ProfileManager {
 public:
  explicit FileProfileManager(fs::path root) : root_(std::move(root)) {}
  HResult register_profile(const ProfileRegistration& p) override {
    const std::string key = profile_key(p.clsid, p.langid, p.profile);
    // The braced list runs all four writes in order before the first status is looked at. The
    // first failure in that order becomes the result, and values already written stay.
    const core::Status writes[] = {
        core::write_registry_value(root_, key, "Description", core::registry_sz(p.description)),
        core::write_registry_value(root_, key, "IconFile", core::registry_sz(p.icon_file)),
        core::write_registry_value(root_, key, "IconIndex", dword(p.icon_index)),
        core::write_registry_value(root_, key, "Enable", dword(p.enabled ? 1 : 0)),
    };
    for (const core::Status& status : writes) {
      if (!status.ok()) return status_result(status);
    }
    return kSOk;
  }
  HResult unregister_profile(const Guid& clsid, uint16_t langid, const Guid& profile) override {
    // This result is what the caller gets; nothing in the clean-up below changes it.
    const HResult hr = remove_key(root_, profile_key(clsid, langid, profile));
    // The service's own key goes with its last profile.
    std::error_code error;
    const std::optional<fs::path> languages =
        key_folder(root_, tip_key(clsid) + "\\LanguageProfile");
    if (languages && fs::exists(*languages, error)) {
      // Only regular files count, because removing a profile leaves its language folder behind. A
      // tree such as LanguageProfile\0x00000845 with nothing in it is therefore empty, while one
      // value of another profile keeps the whole tree.
      bool empty = true;
      for (const auto& entry : fs::recursive_directory_iterator(*languages, error)) {
        if (entry.is_regular_file(error)) empty = false;
      }
      if (empty) fs::remove_all(*languages, error);
    }
    return hr;
  }

 private:
  fs::path root_;
};

class FileCategoryManager final : public CategoryManager {
 public:
  explicit FileCategoryManager(fs::path root) : root_(std::move(root)) {}
  HResult register_category(const Guid& clsid, const Guid& category) override {
    // The pair is stored in both directions, and the second folder is made only if the first one
    // was.
    const HResult hr = make_key(root_, category_key(clsid, category));
    return failed(hr) ? hr : make_key(root_, item_key(clsid, category));
  }
  HResult unregister_category(const Guid& clsid, const Guid& category) override {
    // Both removals run even if the first fails, so a half-made registration can still be cleared.
    // The first failure is the one reported.
    const HResult first = remove_key(root_, category_key(clsid, category));
    const HResult second = remove_key(root_, item_key(clsid, category));
    return failed(first) ? first : second;
  }

 private:
  static std::string category_key(const Guid& clsid, const Guid& category) {
    return tip_key(clsid) + "\\Category\\Category\\" + format_guid(category) + "\\" +
           format_guid(clsid);
  }
  // The mirror image of category_key: the service comes first, so registered_categories can list
  // all its categories from a single folder.
  static std::string item_key(const Guid& clsid, const Guid& category) {
    return tip_key(clsid) + "\\Category\\Item\\" + format_guid(clsid) + "\\" +
           format_guid(category);
  }

  fs::path root_;
};

class FileKeyboardProfiles final : public KeyboardProfiles {
 public:
  explicit FileKeyboardProfiles(std::optional<fs::path> root) : root_(std::move(root)) {}
  HResult profile_manager(std::unique_ptr<ProfileManager>* out) override {
    // Checked here so that the managers can hold a plain path and need no check of their own.
    if (!root_) return hresult_from_win32(kPathNotFound);
    *out = std::make_unique<FileProfileManager>(*root_);
    return kSOk;
  }
  HResult category_manager(std::unique_ptr<CategoryManager>* out) override {
    if (!root_) return hresult_from_win32(kPathNotFound);
    *out = std::make_unique<FileCategoryManager>(*root_);
    return kSOk;
  }

 private:
  std::optional<fs::path> root_;
};

std::optional<core::RegistryValue> read_value(const fs::path& root, std::string_view key,
                                              std::string_view name) {
  // The mirror treats whatever root it is given as its user root, which is why open_user_key also
  // serves the classes and machine roots.
  const core::FileRegistryMirror registry(root);
  auto opened = registry.open_user_key(key);
  if (!opened.ok()) return std::nullopt;
  return (*opened)->value(name);
}

// A folder name of the file registry back to the key name.
std::string unescape(std::string_view name) {
  // Accepts capital hex digits only; -1 marks any other character.
  const auto hex = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    // Both digits must be present. A lone or cut-off % is copied as it is, and "%7B" becomes 7 *
    // 16 + 11 = 123, the opening brace.
    if (name[i] == '%' && i + 2 < name.size() && hex(name[i + 1]) >= 0 && hex(name[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex(name[i + 1]) * 16 + hex(name[i + 2])));
      i += 2;
    } else {
      out.push_back(name[i]);
    }
  }
  return out;
}

}  // namespace

std::optional<RegistryRoots> registry_roots(const core::EnvLookup& env) {
  const std::optional<fs::path> user = core::default_registry_root(env);
  if (!user) return std::nullopt;
  // Both roots are siblings of the user root: with /data/user they are /data/HKCR and /data/HKLM.
  return RegistryRoots{user->parent_path() / "HKCR", user->parent_path() / "HKLM"};
}

std::unique_ptr<ClassRegistry> file_class_registry(std::optional<fs::path> root) {
  return std::make_unique<FileClassRegistry>(std::move(root));
}

std::unique_ptr<KeyboardProfiles> file_keyboard_profiles(std::optional<fs::path> root) {
  return std::make_unique<FileKeyboardProfiles>(std::move(root));
}

// None also covers a default value that is there but cannot be read as text.
std::optional<std::string> registered_library(const fs::path& classes_root, const Guid& clsid) {
  const auto value =
      read_value(classes_root, "CLSID\\" + format_guid(clsid) + "\\InprocServer32", "");
  if (!value) return std::nullopt;
  return core::registry_text(*value);
}

std::optional<ProfileRegistration> registered_profile(const fs::path& machine_root,
                                                      const Guid& clsid, uint16_t langid,
                                                      const Guid& profile) {
  const std::string key = profile_key(clsid, langid, profile);
  const auto description = read_value(machine_root, key, "Description");
  const auto icon_file = read_value(machine_root, key, "IconFile");
  const auto icon_index = read_value(machine_root, key, "IconIndex");
  const auto enable = read_value(machine_root, key, "Enable");
  // All or nothing: one absent value, or below one of the wrong type or size, and the profile
  // counts as not registered. A disabled profile is still returned, with its enabled flag false.
  if (!description || !icon_file || !icon_index || !enable) return std::nullopt;
  const auto index = read_dword(*icon_index);
  const auto enabled = read_dword(*enable);
  const auto description_text = core::registry_text(*description);
  const auto icon_text = core::registry_text(*icon_file);
  if (!index || !enabled || !description_text || !icon_text) return std::nullopt;
  return ProfileRegistration{clsid,      langid, profile,      *description_text,
                             *icon_text, *index, *enabled != 0};
}

std::vector<Guid> registered_categories(const fs::path& machine_root, const Guid& clsid) {
  std::vector<Guid> categories;
  const std::optional<fs::path> folder =
      key_folder(machine_root, tip_key(clsid) + "\\Category\\Item\\" + format_guid(clsid));
  std::error_code error;
  if (!folder || !fs::is_directory(*folder, error)) return categories;
  for (const auto& entry : fs::directory_iterator(*folder, error)) {
    // The folder name is unescaped before parsing, and a name that is no GUID is skipped.
    if (auto guid = parse_guid(unescape(entry.path().filename().string()))) {
      categories.push_back(*guid);
    }
  }
  // Directory order is unspecified, so sorting by the text form gives callers the same list each
  // time.
  std::sort(categories.begin(), categories.end(),
            [](const Guid& a, const Guid& b) { return format_guid(a) < format_guid(b); });
  return categories;
}

}  // namespace kiv::tsf
