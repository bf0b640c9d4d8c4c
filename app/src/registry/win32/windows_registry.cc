// The Windows registry behind the Registry seam, over core's KeyHandle.
// Keys are opened with KEY_READ (and KEY_WRITE when created) plus the
// view's flag; names longer than 2,048 UTF-16 units are left out of an
// enumeration.
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "app/src/registry/file_backed_registry.h"
#include "app/src/registry/registry.h"
#include "core/src/platform/win32/key_handle.h"

namespace kiv::app {

namespace {

// Yields the same error kinds as the file-backed registry, so callers can test for missing or
// access denied on either platform; the status number survives only in the text.
core::Error registry_error(std::string_view what, LSTATUS status) {
  std::string detail = std::string(what) + " (os error " + std::to_string(status) + ")";
  if (status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND) return core::Error::missing(detail);
  if (status == ERROR_ACCESS_DENIED) return core::Error::access_denied(detail);
  return core::Error::io(detail);
}

HKEY hive_key(Hive hive) { return hive == Hive::kCurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE; }

REGSAM view_flag(RegistryView view) {
  switch (view) {
    case RegistryView::k64: return KEY_WOW64_64KEY;
    case RegistryView::k32: return KEY_WOW64_32KEY;
    // No flag leaves the choice to the system, which uses the view of the program's own bitness.
    case RegistryView::kNone: break;
  }
  return 0;
}

// Owns the open handle. Unlike FileKey it needs no write flag: the rights asked for at opening
// decide, so set and remove_value on a key from open_key are refused by Windows and come back as
// access denied.
class WindowsKey final : public RegKey {
 public:
  explicit WindowsKey(core::win32::KeyHandle key) : key_(std::move(key)) {}

  std::optional<core::RegistryValue> value(std::string_view name) const override { return key_.value(name); }

  core::Result<std::vector<std::string>> subkey_names() const override {
    std::vector<std::string> names;
    const LSTATUS status = key_.subkey_names(names);
    // Names gathered before a failure are dropped; the caller gets either the list or the error.
    if (status != ERROR_SUCCESS) return registry_error("Couldn't list the registry key", status);
    return names;
  }

  core::Result<std::vector<std::string>> value_names() const override {
    std::vector<std::string> names;
    const LSTATUS status = key_.value_names(names);
    if (status != ERROR_SUCCESS) return registry_error("Couldn't list the registry key", status);
    return names;
  }

  core::Status set(std::string_view name, const core::RegistryValue& value) override {
    const LSTATUS status = key_.set(name, value);
    if (status != ERROR_SUCCESS) return registry_error("Couldn't write the registry value", status);
    return {};
  }

  core::Status remove_value(std::string_view name) override {
    const LSTATUS status = key_.remove_value(name);
    if (status != ERROR_SUCCESS) return registry_error("Couldn't delete the registry value", status);
    return {};
  }

 private:
  core::win32::KeyHandle key_;
};

// Holds no state of its own: each call goes to the system by hive, path and view. The overrides
// are private because callers come in through the Registry base.
class WindowsRegistry final : public Registry {
 private:
  core::Result<std::unique_ptr<RegKey>> open_key(Hive hive, std::string_view path,
                                                 RegistryView view) const override {
    core::win32::KeyHandle key;
    const LSTATUS status = core::win32::KeyHandle::open(hive_key(hive), path, KEY_READ | view_flag(view), key);
    if (status != ERROR_SUCCESS) return registry_error("Couldn't open the registry key", status);
    std::unique_ptr<RegKey> out = std::make_unique<WindowsKey>(std::move(key));
    return out;
  }

  core::Result<std::unique_ptr<RegKey>> create_key(Hive hive, std::string_view path, RegistryView view) override {
    core::win32::KeyHandle key;
    const LSTATUS status =
        core::win32::KeyHandle::create(hive_key(hive), path, KEY_READ | KEY_WRITE | view_flag(view), key);
    if (status != ERROR_SUCCESS) return registry_error("Couldn't open the registry key", status);
    std::unique_ptr<RegKey> out = std::make_unique<WindowsKey>(std::move(key));
    return out;
  }

  core::Status delete_key(Hive hive, std::string_view path, RegistryView view) override {
    LSTATUS status = ERROR_SUCCESS;
    {
      // The inner block closes this handle before the key is deleted by path, because Windows only
      // marks a key for deletion while a handle to it is open.
      core::win32::KeyHandle key;
      // Asking for DELETE here makes a lack of that right fail before clear has touched the
      // contents.
      status = core::win32::KeyHandle::open(hive_key(hive), path, DELETE | KEY_READ | KEY_WRITE | view_flag(view), key);
      if (status != ERROR_SUCCESS) return registry_error("Couldn't open the registry key", status);
      // Emptying comes first, since a plain key deletion is refused while subkeys remain.
      status = key.clear();
    }
    if (status != ERROR_SUCCESS) return registry_error("Couldn't delete the registry key", status);
    // The deletion goes by path again, so the view flag must be repeated or it could hit the key
    // of the other view.
    status = core::win32::KeyHandle::delete_key(hive_key(hive), path, view_flag(view));
    if (status != ERROR_SUCCESS) return registry_error("Couldn't delete the registry key", status);
    return {};
  }
};

}  // namespace

// The environment is ignored: where the Windows registry lies doesn't depend on it.
std::unique_ptr<Registry> system_registry(const core::EnvLookup&) { return std::make_unique<WindowsRegistry>(); }

}  // namespace kiv::app
