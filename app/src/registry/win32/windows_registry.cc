// The Windows registry behind the Registry seam. Keys are opened with
// KEY_READ (and KEY_WRITE when created) plus the view's flag; names longer
// than 2,048 UTF-16 units are left out of an enumeration.
#include <windows.h>

#include <string>
#include <vector>

#include "app/src/registry/file_backed_registry.h"
#include "app/src/registry/registry.h"
#include "core/src/base/win32/wide.h"

namespace kiv::app {

namespace {

constexpr DWORD kNameUnits = 2048;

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
    case RegistryView::kNone: break;
  }
  return 0;
}

class WindowsKey final : public RegKey {
 public:
  explicit WindowsKey(HKEY key) : key_(key) {}
  ~WindowsKey() override { RegCloseKey(key_); }
  WindowsKey(const WindowsKey&) = delete;
  WindowsKey& operator=(const WindowsKey&) = delete;

  std::optional<core::RegistryValue> value(std::string_view name) const override {
    const std::wstring wide = core::wide(name);
    // The value may grow between the size query and the read.
    for (int attempt = 0; attempt < 4; ++attempt) {
      DWORD type = 0;
      DWORD size = 0;
      LSTATUS status = RegQueryValueExW(key_, wide.c_str(), nullptr, &type, nullptr, &size);
      if (status != ERROR_SUCCESS) return std::nullopt;
      std::string data(size, '\0');
      status = RegQueryValueExW(key_, wide.c_str(), nullptr, &type,
                                reinterpret_cast<BYTE*>(data.data()), &size);
      if (status == ERROR_MORE_DATA) continue;
      if (status != ERROR_SUCCESS) return std::nullopt;
      data.resize(size);
      return core::RegistryValue{type, std::move(data)};
    }
    return std::nullopt;
  }

  core::Result<std::vector<std::string>> subkey_names() const override {
    return list([this](DWORD index, wchar_t* name, DWORD* units) {
      return RegEnumKeyExW(key_, index, name, units, nullptr, nullptr, nullptr, nullptr);
    });
  }

  core::Result<std::vector<std::string>> value_names() const override {
    return list([this](DWORD index, wchar_t* name, DWORD* units) {
      return RegEnumValueW(key_, index, name, units, nullptr, nullptr, nullptr, nullptr);
    });
  }

  core::Status set(std::string_view name, const core::RegistryValue& value) override {
    const std::wstring wide = core::wide(name);
    const LSTATUS status = RegSetValueExW(key_, wide.c_str(), 0, value.type,
                                          reinterpret_cast<const BYTE*>(value.data.data()),
                                          static_cast<DWORD>(value.data.size()));
    if (status != ERROR_SUCCESS) return registry_error("Couldn't write the registry value", status);
    return {};
  }

  core::Status remove_value(std::string_view name) override {
    const std::wstring wide = core::wide(name);
    const LSTATUS status = RegDeleteValueW(key_, wide.c_str());
    if (status != ERROR_SUCCESS) return registry_error("Couldn't delete the registry value", status);
    return {};
  }

 private:
  // Walks an enumeration by index; a name too long for the buffer is left
  // out.
  template <class Enumerate>
  static core::Result<std::vector<std::string>> list(Enumerate enumerate) {
    std::vector<std::string> names;
    std::wstring buffer(kNameUnits + 1, L'\0');
    for (DWORD index = 0;; ++index) {
      DWORD units = kNameUnits + 1;
      const LSTATUS status = enumerate(index, buffer.data(), &units);
      if (status == ERROR_NO_MORE_ITEMS) break;
      if (status == ERROR_SUCCESS) {
        names.push_back(core::from_wide(std::wstring_view(buffer.data(), units)));
      } else if (status != ERROR_MORE_DATA) {
        return registry_error("Couldn't list the registry key", status);
      }
    }
    return names;
  }

  HKEY key_;
};

class WindowsRegistry final : public Registry {
 private:
  core::Result<std::unique_ptr<RegKey>> open_key(Hive hive, std::string_view path,
                                             RegistryView view) const override {
    const std::wstring wide = core::wide(path);
    HKEY key = nullptr;
    const LSTATUS status = RegOpenKeyExW(hive_key(hive), wide.c_str(), 0, KEY_READ | view_flag(view), &key);
    if (status != ERROR_SUCCESS) return registry_error("Couldn't open the registry key", status);
    std::unique_ptr<RegKey> out = std::make_unique<WindowsKey>(key);
    return out;
  }

  core::Result<std::unique_ptr<RegKey>> create_key(Hive hive, std::string_view path, RegistryView view) override {
    const std::wstring wide = core::wide(path);
    HKEY key = nullptr;
    const LSTATUS status = RegCreateKeyExW(hive_key(hive), wide.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                           KEY_READ | KEY_WRITE | view_flag(view), nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) return registry_error("Couldn't open the registry key", status);
    std::unique_ptr<RegKey> out = std::make_unique<WindowsKey>(key);
    return out;
  }

  core::Status delete_key(Hive hive, std::string_view path, RegistryView view) override {
    const std::wstring wide = core::wide(path);
    HKEY key = nullptr;
    LSTATUS status =
        RegOpenKeyExW(hive_key(hive), wide.c_str(), 0, DELETE | KEY_READ | KEY_WRITE | view_flag(view), &key);
    if (status != ERROR_SUCCESS) return registry_error("Couldn't open the registry key", status);
    status = RegDeleteTreeW(key, nullptr);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) return registry_error("Couldn't delete the registry key", status);
    status = RegDeleteKeyExW(hive_key(hive), wide.c_str(), view_flag(view), 0);
    if (status != ERROR_SUCCESS) return registry_error("Couldn't delete the registry key", status);
    return {};
  }
};

}  // namespace

std::unique_ptr<Registry> system_registry(const core::EnvLookup&) { return std::make_unique<WindowsRegistry>(); }

}  // namespace kiv::app
