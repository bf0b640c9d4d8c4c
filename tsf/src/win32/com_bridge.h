// Where the text service's COM-lite types meet the system's: GUID
// conversions (text goes through core::wide and from_wide), the casts
// between the service's tables and the SDK's interfaces (the same objects:
// the tables are laid out as COM lays them out), a counted holder for SDK
// interfaces, and the free-threaded marshaler. Only files of this folder
// include it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/src/base/win32/wide.h"
#include "tsf/src/com.h"
#include "tsf/src/com_object.h"
#include "sdk/win32/windows_prelude.h"
// After the prelude: the COM and text services headers.
#include <objbase.h>
#include <msctf.h>

namespace kiv::tsf::win32 {

GUID to_guid(const Guid& guid);

inline IUnknown* as_unknown(ComUnknown* object) { return reinterpret_cast<IUnknown*>(object); }
inline ComUnknown* as_lite(IUnknown* object) { return reinterpret_cast<ComUnknown*>(object); }

// One counted reference to an SDK interface.
template <class T>
class Held {
 public:
  Held() = default;
  explicit Held(T* adopted) : object_(adopted) {}
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  Held(Held&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  Held& operator=(Held&& other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~Held() {
    if (object_) object_->Release();
  }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  [[nodiscard]] T* detach() { return std::exchange(object_, nullptr); }
  // For out arguments; drops what is held first.
  T** put() {
    if (object_) object_->Release();
    object_ = nullptr;
    return &object_;
  }

 private:
  T* object_ = nullptr;
};

// `object`'s interface `iid`, or an empty holder with the failure in `hr`.
template <class T>
Held<T> query(IUnknown* object, REFIID iid, HRESULT* hr) {
  Held<T> held;
  *hr = object->QueryInterface(iid, reinterpret_cast<void**>(held.put()));
  return held;
}

// The full path of a module (null: the executable), read whole however
// long; none when it cannot be read (GetLastError tells why).
std::optional<std::wstring> module_path(HMODULE module);

// IMarshal by the system's free-threaded marshaler, so every object is
// agile.
std::unique_ptr<Marshaler> free_threaded_marshaler();

// Whether the service's interface ids are the SDK's (a fault of the build
// when not; registration refuses then).
bool interface_ids_match();

}  // namespace kiv::tsf::win32
