// The COM-lite layer the text service is built on: GUIDs, HRESULTs, the
// IUnknown and IInspectable tables and a counted reference. Every interface
// declared here is laid out exactly as COM lays it out (one table of
// virtual methods, in the documented slot order, with the COM calling
// convention), so the same objects serve the framework on Windows and the
// simulated framework on Linux. Interface ids are passed as pointers, never
// as references, so that a null id can be answered with E_POINTER rather
// than assumed away by the compiler.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#if defined(_WIN32) && !defined(_WIN64)
#define KIV_COM_CALL __stdcall
#else
#define KIV_COM_CALL
#endif

namespace kiv::tsf {

// Laid out as the system's GUID.
struct Guid {
  uint32_t data1 = 0;
  uint16_t data2 = 0;
  uint16_t data3 = 0;
  uint8_t data4[8] = {};

  friend bool operator==(const Guid&, const Guid&) = default;
};

// "{2CF33833-82FA-4121-A523-2CAA8743490D}": braces, upper-case hexadecimal.
std::string format_guid(const Guid& guid);
// The braced form, either case; none for anything else.
std::optional<Guid> parse_guid(std::string_view text);

using HResult = int32_t;

inline constexpr HResult kSOk = 0;
inline constexpr HResult kSFalse = 1;
inline constexpr HResult kENotImpl = static_cast<HResult>(0x80004001);
inline constexpr HResult kENoInterface = static_cast<HResult>(0x80004002);
inline constexpr HResult kEPointer = static_cast<HResult>(0x80004003);
inline constexpr HResult kEFail = static_cast<HResult>(0x80004005);
inline constexpr HResult kEUnexpected = static_cast<HResult>(0x8000FFFF);
inline constexpr HResult kEInvalidArg = static_cast<HResult>(0x80070057);
inline constexpr HResult kClassENoAggregation = static_cast<HResult>(0x80040110);
inline constexpr HResult kClassEClassNotAvailable = static_cast<HResult>(0x80040111);

inline constexpr bool succeeded(HResult hr) { return hr >= 0; }
inline constexpr bool failed(HResult hr) { return hr < 0; }
// HRESULT_FROM_WIN32.
inline constexpr HResult hresult_from_win32(uint32_t error) {
  return error == 0 ? kSOk : static_cast<HResult>((error & 0xFFFF) | 0x80070000u);
}

// The Win32 BOOL.
using Bool = int32_t;

class ComUnknown {
 public:
  virtual HResult KIV_COM_CALL QueryInterface(const Guid* iid, void** out) = 0;
  virtual uint32_t KIV_COM_CALL AddRef() = 0;
  virtual uint32_t KIV_COM_CALL Release() = 0;

 protected:
  ~ComUnknown() = default;
};

class ComInspectable : public ComUnknown {
 public:
  virtual HResult KIV_COM_CALL GetIids(uint32_t* count, Guid** iids) = 0;
  // The HSTRING out argument.
  virtual HResult KIV_COM_CALL GetRuntimeClassName(void** name) = 0;
  // The TrustLevel enumeration; 0 is BaseTrust.
  virtual HResult KIV_COM_CALL GetTrustLevel(int32_t* level) = 0;

 protected:
  ~ComInspectable() = default;
};

inline constexpr Guid kIidUnknown = {0x00000000, 0x0000, 0x0000,
                                     {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr Guid kIidInspectable = {0xAF86E2E0, 0xB12D, 0x4C6A,
                                         {0x9C, 0x5A, 0xD7, 0xAA, 0x65, 0x10, 0x1E, 0x90}};
inline constexpr Guid kIidAgileObject = {0x94EA2B94, 0xE9CC, 0x49E0,
                                         {0xC0, 0xFF, 0xEE, 0x64, 0xCA, 0x8F, 0x5B, 0x90}};
inline constexpr Guid kIidMarshal = {0x00000003, 0x0000, 0x0000,
                                     {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// One counted reference to a COM object: released when dropped. Which
// thread may use it is the object's rule, not this holder's.
template <class T>
class ComRef {
 public:
  ComRef() = default;
  ComRef(std::nullptr_t) {}  // NOLINT
  // Takes over a reference the caller already holds.
  static ComRef adopt(T* object) {
    ComRef ref;
    ref.object_ = object;
    return ref;
  }
  // Adds a reference of its own.
  static ComRef share(T* object) {
    if (object) object->AddRef();
    return adopt(object);
  }

  ComRef(const ComRef& other) : object_(other.object_) {
    if (object_) object_->AddRef();
  }
  ComRef(ComRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  ComRef& operator=(ComRef other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~ComRef() { reset(); }

  void reset() {
    if (T* object = std::exchange(object_, nullptr)) object->Release();
  }
  // Hands the reference to the caller.
  [[nodiscard]] T* detach() { return std::exchange(object_, nullptr); }
  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  T* object_ = nullptr;
};

}  // namespace kiv::tsf
