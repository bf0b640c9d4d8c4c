/*
 * Wraps registry calls around a handle that has a single owner. Opening and creating work on a
 * local KeyHandle and move it to the caller's only on success, so a failure leaves the caller's
 * key as it was. Most calls pass the system's status on, while value() folds every failure into
 * none. Both listings share one loop that differs only in the system call it is given.
 */
#include "core/src/platform/win32/key_handle.h"

#include <utility>

#include "core/src/base/win32/wide.h"

namespace kiv::core::win32 {

namespace {

// Without the terminating NUL, for which the buffer has one more unit.
constexpr DWORD kNameUnits = 2048;

// Walks an enumeration by index; a name too long for the buffer is left
// out.
template <class Enumerate>
LSTATUS list(Enumerate enumerate, std::vector<std::string>& out) {
  // Names from an earlier call are dropped. After an error, out holds the names found up to then.
  out.clear();
  std::wstring buffer(kNameUnits + 1, L'\0');
  for (DWORD index = 0;; ++index) {
    // Set anew each round, because the call overwrites it with the length of the name it found.
    // Left alone after "two", it would be 3, and a longer name would then be skipped as too long.
    DWORD units = kNameUnits + 1;
    const LSTATUS status = enumerate(index, buffer.data(), &units);
    if (status == ERROR_NO_MORE_ITEMS) return ERROR_SUCCESS;
    if (status == ERROR_SUCCESS) {
      out.push_back(from_wide(std::wstring_view(buffer.data(), units)));
    } else if (status != ERROR_MORE_DATA) {
      return status;
    }
  }
}

}  // namespace

// The source is left null, so only one of the two destructors closes the key.
KeyHandle::KeyHandle(KeyHandle&& other) noexcept : key_(std::exchange(other.key_, nullptr)) {}

KeyHandle& KeyHandle::operator=(KeyHandle&& other) noexcept {
  // The key held before goes to the other handle and is closed when that one ends. In open() and
  // create() that is the local, so reusing an open KeyHandle does not leak its old key.
  std::swap(key_, other.key_);
  return *this;
}

KeyHandle::~KeyHandle() {
  if (key_ != nullptr) ::RegCloseKey(key_);
}

LSTATUS KeyHandle::open(HKEY root, std::string_view path, REGSAM access, KeyHandle& out) {
  KeyHandle opened;
  const LSTATUS status = ::RegOpenKeyExW(root, wide(path).c_str(), 0, access, &opened.key_);
  if (status == ERROR_SUCCESS) out = std::move(opened);
  return status;
}

LSTATUS KeyHandle::create(HKEY root, std::string_view path, REGSAM access, KeyHandle& out) {
  KeyHandle created;
  const LSTATUS status = ::RegCreateKeyExW(root, wide(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                                          nullptr, &created.key_, nullptr);
  if (status == ERROR_SUCCESS) out = std::move(created);
  return status;
}

LSTATUS KeyHandle::delete_tree(HKEY root, std::string_view path) { return ::RegDeleteTreeW(root, wide(path).c_str()); }

LSTATUS KeyHandle::delete_key(HKEY root, std::string_view path, REGSAM view_flag) {
  // The system refuses this while the key still has subkeys, so those have to go first.
  return ::RegDeleteKeyExW(root, wide(path).c_str(), view_flag, 0);
}

std::optional<RegistryValue> KeyHandle::value(std::string_view name) const {
  const std::wstring value_name = wide(name);
  // The value may grow between the size query and the read.
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD type = 0;
    DWORD size = 0;
    if (::RegQueryValueExW(key_, value_name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
      return std::nullopt;
    }
    std::string data(size, '\0');
    const LSTATUS status =
        ::RegQueryValueExW(key_, value_name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
    // The value outgrew the buffer, so the next round asks for its size again. After four such
    // rounds the value counts as unreadable.
    if (status == ERROR_MORE_DATA) continue;
    if (status != ERROR_SUCCESS) return std::nullopt;
    // The second call stored the size it really read. A value that shrank in between would
    // otherwise end in NUL bytes that are not its own.
    data.resize(size);
    return RegistryValue{type, std::move(data)};
  }
  return std::nullopt;
}

LSTATUS KeyHandle::set(std::optional<std::string_view> name, const RegistryValue& value) {
  const std::wstring value_name = name ? wide(*name) : std::wstring();
  return ::RegSetValueExW(key_, name ? value_name.c_str() : nullptr, 0, value.type,
                          reinterpret_cast<const BYTE*>(value.data.data()), static_cast<DWORD>(value.data.size()));
}

LSTATUS KeyHandle::remove_value(std::string_view name) { return ::RegDeleteValueW(key_, wide(name).c_str()); }

// With no subkey named, the call empties the key itself and leaves it in place. The key must have
// been opened with DELETE access as well as for reading and writing.
LSTATUS KeyHandle::clear() { return ::RegDeleteTreeW(key_, nullptr); }

LSTATUS KeyHandle::subkey_names(std::vector<std::string>& out) const {
  return list([this](DWORD index, wchar_t* name, DWORD* units) {
    return ::RegEnumKeyExW(key_, index, name, units, nullptr, nullptr, nullptr, nullptr);
  }, out);
}

LSTATUS KeyHandle::value_names(std::vector<std::string>& out) const {
  return list([this](DWORD index, wchar_t* name, DWORD* units) {
    return ::RegEnumValueW(key_, index, name, units, nullptr, nullptr, nullptr, nullptr);
  }, out);
}

}  // namespace kiv::core::win32
