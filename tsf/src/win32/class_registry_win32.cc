// The classes root of the registry (HKEY_CLASSES_ROOT), for registration.
#include "tsf/src/win32/platform_win32.h"
#include "tsf/src/win32/com_bridge.h"

namespace kiv::tsf::win32 {

namespace {

class Win32ClassKey final : public ClassKey {
 public:
  explicit Win32ClassKey(HKEY key) : key_(key) {}
  ~Win32ClassKey() override { RegCloseKey(key_); }
  Win32ClassKey(const Win32ClassKey&) = delete;
  Win32ClassKey& operator=(const Win32ClassKey&) = delete;

  HResult set_string(std::optional<std::string_view> name, std::string_view text) override {
    const std::wstring value = core::wide(text);
    const std::wstring value_name = name ? core::wide(*name) : std::wstring();
    // The terminating NUL is stored and counted.
    const DWORD bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
    const LSTATUS status =
        RegSetValueExW(key_, name ? value_name.c_str() : nullptr, 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(value.c_str()), bytes);
    return hresult_from_win32(static_cast<uint32_t>(status));
  }

 private:
  HKEY key_;
};

class Win32ClassRegistry final : public ClassRegistry {
 public:
  HResult create_key(std::string_view path, std::unique_ptr<ClassKey>* out) override {
    HKEY key = nullptr;
    const LSTATUS status = RegCreateKeyExW(HKEY_CLASSES_ROOT, core::wide(path).c_str(), 0, nullptr, 0,
                                           KEY_WRITE, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) return hresult_from_win32(static_cast<uint32_t>(status));
    *out = std::make_unique<Win32ClassKey>(key);
    return kSOk;
  }

  HResult delete_tree(std::string_view path) override {
    const LSTATUS status = RegDeleteTreeW(HKEY_CLASSES_ROOT, core::wide(path).c_str());
    return hresult_from_win32(static_cast<uint32_t>(status));
  }
};

}  // namespace

std::unique_ptr<ClassRegistry> class_registry() { return std::make_unique<Win32ClassRegistry>(); }

}  // namespace kiv::tsf::win32
