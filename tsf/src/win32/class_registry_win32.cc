// The classes root of the registry (HKEY_CLASSES_ROOT), for registration.
#include <utility>

#include "core/src/platform/win32/key_handle.h"
#include "tsf/src/win32/com_bridge.h"
#include "tsf/src/win32/platform_win32.h"

namespace kiv::tsf::win32 {

namespace {

// Takes the handle over by move, so the key that create_key opened has this object as its one
// holder.
class Win32ClassKey final : public ClassKey {
 public:
  explicit Win32ClassKey(core::win32::KeyHandle key) : key_(std::move(key)) {}

  // The terminating NUL is stored and counted.
  HResult set_string(std::optional<std::string_view> name, std::string_view text) override {
    return hresult_from_win32(static_cast<uint32_t>(key_.set(name, core::registry_sz(text))));
  }

 private:
  core::win32::KeyHandle key_;
};

class Win32ClassRegistry final : public ClassRegistry {
 public:
  HResult create_key(std::string_view path, std::unique_ptr<ClassKey>* out) override {
    core::win32::KeyHandle key;
    // KEY_WRITE allows setting values and making subkeys, not reading values back through this
    // key. On failure the caller's `out` stays as it was, so the result has to be checked before
    // using it.
    const LSTATUS status = core::win32::KeyHandle::create(HKEY_CLASSES_ROOT, path, KEY_WRITE, key);
    if (status != ERROR_SUCCESS) return hresult_from_win32(static_cast<uint32_t>(status));
    *out = std::make_unique<Win32ClassKey>(std::move(key));
    return kSOk;
  }

  HResult delete_tree(std::string_view path) override {
    // No status is singled out here: whatever the deletion reports for a path that does not exist
    // is what the caller gets.
    return hresult_from_win32(static_cast<uint32_t>(core::win32::KeyHandle::delete_tree(HKEY_CLASSES_ROOT, path)));
  }
};

}  // namespace

std::unique_ptr<ClassRegistry> class_registry() { return std::make_unique<Win32ClassRegistry>(); }

}  // namespace kiv::tsf::win32
