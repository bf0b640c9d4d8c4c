// The current user's registry (HKEY_CURRENT_USER, default view).
#include <windows.h>

#include <string>

#include "app/src/shell/win32/wide.h"
#include "app/src/state/registry_writer.h"

namespace kiv::app {

namespace {

// Takes the status that the registry call returned, since these functions report errors that way
// and not through GetLastError.
core::Error registry_error(std::string_view what, LSTATUS status) {
  return core::Error::io(std::string(what) + " (os error " + std::to_string(status) + ")");
}

// Owns the open handle and closes it when destroyed. Copying is off because two owners would close
// the same handle twice.
class WindowsKey final : public WritableKey {
 public:
  explicit WindowsKey(HKEY key) : key_(key) {}
  ~WindowsKey() override { RegCloseKey(key_); }
  WindowsKey(const WindowsKey&) = delete;
  WindowsKey& operator=(const WindowsKey&) = delete;

  core::Status set(std::string_view name, const core::RegistryValue& value) override {
    const std::wstring wide_name = utf8_to_wide(name);
    // The bytes go in unchanged under the value's own type. The size counts bytes, not characters,
    // and for a string it has to include the terminating NUL that the data carries.
    const LSTATUS status =
        RegSetValueExW(key_, wide_name.c_str(), 0, value.type, reinterpret_cast<const BYTE*>(value.data.data()),
                       static_cast<DWORD>(value.data.size()));
    if (status != ERROR_SUCCESS) return registry_error("Couldn't write the registry value", status);
    return {};
  }

 private:
  HKEY key_;
};

class WindowsRegistryWriter final : public RegistryWriter {
 public:
  core::Result<std::unique_ptr<WritableKey>> create_user_key(std::string_view path) override {
    const std::wstring wide_path = utf8_to_wide(path);
    HKEY key = nullptr;
    // Opens the key if it exists, else creates it with its missing parents. A non-volatile key is
    // kept on disk and survives a restart.
    const LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, wide_path.c_str(), 0, nullptr,
                                           REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) return registry_error("Couldn't open the registry key", status);
    // From here the key object closes the handle; on the failure path above there is none to
    // close.
    std::unique_ptr<WritableKey> out = std::make_unique<WindowsKey>(key);
    return out;
  }
};

}  // namespace

// The environment is not needed, as the root is always HKEY_CURRENT_USER.
std::unique_ptr<RegistryWriter> system_registry_writer(const core::EnvLookup&) {
  return std::make_unique<WindowsRegistryWriter>();
}

}  // namespace kiv::app
