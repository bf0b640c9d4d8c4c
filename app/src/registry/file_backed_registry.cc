/*
 * Stores registry keys as folders and their values as files. Each request first goes through
 * place, which turns hive, view and path into a root folder and a path below it; key_folder then
 * gives the folder to check, create or remove. Opening and creating hand back a FileKey, which
 * holds only paths and a write flag and goes to the file system again on each call.
 */
#include "app/src/registry/file_backed_registry.h"

#include <system_error>

#include "core/src/base/utf.h"
#include "core/src/platform/file_registry.h"

namespace kiv::app {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kValueSuffix = ".value";
constexpr std::string_view kClassesPrefix = "SOFTWARE\\Classes";

// Sorts failures into the kinds callers tell apart: both permission codes become access denied, an
// absent file missing, the rest input/output errors.
core::Error os_error(const std::error_code& error, std::string_view what) {
  if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted) {
    return core::Error::access_denied(std::string(what) + ": " + error.message());
  }
  if (error == std::errc::no_such_file_or_directory) {
    return core::Error::missing(std::string(what) + ": " + error.message());
  }
  return core::Error::io(std::string(what) + ": " + error.message());
}

// The folder of a key; none for an empty path or component.
std::optional<fs::path> key_folder(const fs::path& root, std::string_view path) {
  // The empty name is the default value, whose file lies directly in the key's folder. Going
  // through it applies the same path checks as reads and writes.
  std::optional<fs::path> value = core::registry_value_path(root, path, "");
  if (!value) return std::nullopt;
  return value->parent_path();
}

class FileKey final : public RegKey {
 public:
  FileKey(fs::path root, std::string path, fs::path folder, bool writable)
      : root_(std::move(root)), path_(std::move(path)), folder_(std::move(folder)), writable_(writable) {}

  std::optional<core::RegistryValue> value(std::string_view name) const override {
    // open_user_key resolves the path below this key's own root, so it serves machine and classes
    // keys too.
    const core::FileRegistryMirror reader(root_);
    core::Result<std::unique_ptr<core::RegistryKey>> key = reader.open_user_key(path_);
    if (!key) return std::nullopt;
    return (*key)->value(name);
  }

  core::Result<std::vector<std::string>> subkey_names() const override { return list(true); }
  core::Result<std::vector<std::string>> value_names() const override { return list(false); }

  core::Status set(std::string_view name, const core::RegistryValue& value) override {
    // The folder itself may be writable; this flag is what holds a key from open_key to reading.
    if (!writable_) return core::Error::access_denied("the key " + path_ + " is open for reading only");
    return core::write_registry_value(root_, path_, name, value);
  }

  core::Status remove_value(std::string_view name) override {
    if (!writable_) return core::Error::access_denied("the key " + path_ + " is open for reading only");
    std::optional<fs::path> file = core::registry_value_path(root_, path_, name);
    std::error_code error;
    // fs::remove returns false without an error when the file is absent, so that case and a
    // rejected name both end as missing.
    if (!file || !fs::remove(*file, error)) {
      return error ? os_error(error, path_) : core::Error::missing("no value " + std::string(name) + " in " + path_);
    }
    return {};
  }

 private:
  core::Result<std::vector<std::string>> list(bool folders) const {
    std::vector<std::string> names;
    std::error_code error;
    fs::directory_iterator it(folder_, error);
    if (error) return os_error(error, path_);
    for (; it != fs::directory_iterator(); it.increment(error)) {
      if (error) break;
      const std::string file = it->path().filename().string();
      // A separate code, so that an entry whose kind can't be told is skipped without ending the
      // listing.
      std::error_code kind;
      if (folders) {
        if (!it->is_directory(kind)) continue;
        if (std::optional<std::string> name = core::unescape_registry_name(file)) names.push_back(*name);
      } else if (file.ends_with(kValueSuffix) && it->is_regular_file(kind)) {
        // "v.value" has 7 characters and the suffix 6, which leaves "v". A leftover such as
        // "x.value.1.2.tmp" fails the suffix test above.
        const std::string_view stem = std::string_view(file).substr(0, file.size() - kValueSuffix.size());
        if (std::optional<std::string> name = core::unescape_registry_name(stem)) names.push_back(*name);
      }
    }
    return names;
  }

  fs::path root_;
  std::string path_;
  // Must stay the folder of path_ below root_: listings use it, while values are found through the
  // other two.
  fs::path folder_;
  bool writable_;
};

// Whether `path` is "SOFTWARE\Classes" or below it, the first two
// components compared as Windows compares them (ASCII letters in either
// case).
bool is_classes_path(std::string_view path) {
  if (path.size() < kClassesPrefix.size()) return false;
  // Guards the component boundary: in "SOFTWARE\ClassesX" the character at index 16 is X, so the
  // path stays an ordinary machine key.
  if (path.size() > kClassesPrefix.size() && path[kClassesPrefix.size()] != '\\') return false;
  return core::ascii_lowercase(path.substr(0, kClassesPrefix.size())) == core::ascii_lowercase(kClassesPrefix);
}

}  // namespace

RegistryFolders RegistryFolders::in(const fs::path& base) {
  return {base / "HKCU", base / "HKLM", base / "HKLM32", base / "HKCR", base / "HKCR32"};
}

std::optional<RegistryFolders> default_registry_folders(const core::EnvLookup& env) {
  const std::optional<fs::path> user = core::default_registry_root(env);
  if (!user) return std::nullopt;
  // `user` comes out equal to the engine's root only while that root's last component is HKCU.
  return RegistryFolders::in(user->parent_path());
}

core::Result<FileBackedRegistry::Place> FileBackedRegistry::place(Hive hive, std::string_view path,
                                                                  RegistryView view) const {
  if (!folders_) return core::Error::missing("no registry folder: neither XDG_CONFIG_HOME nor HOME is set");
  if (hive == Hive::kCurrentUser) return Place{folders_->user, std::string(path)};
  const bool wow = view == RegistryView::k32;
  if (is_classes_path(path)) {
    // Lengths 16 and 17 are the prefix alone and with a trailing backslash; neither leaves a name
    // for a key below the root.
    if (path.size() <= kClassesPrefix.size() + 1) return core::Error::invalid("the classes root itself");
    // "SOFTWARE\Classes\CLSID\x" loses its first 17 characters and becomes "CLSID\x".
    return Place{wow ? folders_->classes32 : folders_->classes,
                 std::string(path.substr(kClassesPrefix.size() + 1))};
  }
  return Place{wow ? folders_->machine32 : folders_->machine, std::string(path)};
}

core::Result<std::unique_ptr<RegKey>> FileBackedRegistry::open_key(Hive hive, std::string_view path,
                                                               RegistryView view) const {
  core::Result<Place> where = place(hive, path, view);
  if (!where) return where.take_error();
  const std::optional<fs::path> folder = key_folder(where->root, where->path);
  if (!folder) return core::Error::invalid("not a registry key path: " + std::string(path));
  std::error_code error;
  // An absent key is missing by either branch, as os_error maps not-found to the same kind; a
  // plain file in its place is missing too.
  if (!fs::is_directory(*folder, error)) {
    return error ? os_error(error, path) : core::Error::missing("no registry key " + std::string(path));
  }
  std::unique_ptr<RegKey> key =
      std::make_unique<FileKey>(std::move(where->root), std::move(where->path), *folder, false);
  return key;
}

core::Result<std::unique_ptr<RegKey>> FileBackedRegistry::create_key(Hive hive, std::string_view path,
                                                                 RegistryView view) {
  core::Result<Place> where = place(hive, path, view);
  if (!where) return where.take_error();
  const std::optional<fs::path> folder = key_folder(where->root, where->path);
  if (!folder) return core::Error::invalid("not a registry key path: " + std::string(path));
  std::error_code error;
  // An existing folder is no error: the key is then opened for writing with its values kept.
  fs::create_directories(*folder, error);
  if (error) return os_error(error, path);
  std::unique_ptr<RegKey> key =
      std::make_unique<FileKey>(std::move(where->root), std::move(where->path), *folder, true);
  return key;
}

core::Status FileBackedRegistry::delete_key(Hive hive, std::string_view path, RegistryView view) {
  core::Result<Place> where = place(hive, path, view);
  if (!where) return where.take_error();
  const std::optional<fs::path> folder = key_folder(where->root, where->path);
  if (!folder) return core::Error::invalid("not a registry key path: " + std::string(path));
  std::error_code error;
  // The count includes the folder itself, so an empty key gives 1 and 0 means there was none.
  // After an error the count means nothing, and part of the tree may already be gone.
  const auto removed = fs::remove_all(*folder, error);
  if (error) return os_error(error, path);
  if (removed == 0) return core::Error::missing("no registry key " + std::string(path));
  return {};
}

}  // namespace kiv::app
