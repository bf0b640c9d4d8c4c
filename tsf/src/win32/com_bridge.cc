/*
 * Ties the service's own COM types to the SDK's. Static assertions stop the build when sizes or
 * layouts differ, while interface_ids_match compares the ids at run time, each through a byte copy
 * made by to_guid. module_path reads a module's path into a buffer that grows until the path fits.
 * The Marshaler given out by free_threaded_marshaler makes a new system marshaler on every call
 * and hands it, with the outer object, to wrap_marshal.
 */
#include "tsf/src/win32/com_bridge.h"

#include <cstddef>
#include <cstring>

#include "sdk/win32/text_input_processor_ex.h"
#include "sdk/win32/tip_categories.h"
#include "sdk/win32/weak_reference.h"
#include "tsf/src/document_context.h"
#include "tsf/src/interfaces.h"
#include "tsf/src/registration.h"

namespace kiv::tsf::win32 {

// The service's own types stand for the system's in the tables it hands
// out; they must be the same sizes and layouts.
static_assert(sizeof(Guid) == sizeof(GUID) && offsetof(Guid, data4) == offsetof(GUID, Data4));
static_assert(sizeof(HResult) == sizeof(HRESULT) && sizeof(Bool) == sizeof(BOOL));
static_assert(sizeof(WParam) == sizeof(WPARAM) && sizeof(LParam) == sizeof(LPARAM));
static_assert(sizeof(ClientId) == sizeof(TfClientId) && sizeof(EditCookie) == sizeof(TfEditCookie));
static_assert(sizeof(Rect) == sizeof(RECT) && offsetof(Rect, bottom) == offsetof(RECT, bottom));
// Text buffers go to the framework by casting between char16_t and WCHAR pointers, so both must be
// one UTF-16 unit wide.
static_assert(sizeof(char16_t) == sizeof(WCHAR) && sizeof(wchar_t) == sizeof(WCHAR));
// One table pointer, as every COM interface.
static_assert(sizeof(ComUnknown) == sizeof(void*) && sizeof(ComKeyEventSink) == sizeof(void*));

GUID to_guid(const Guid& guid) {
  GUID out;
  std::memcpy(&out, &guid, sizeof out);
  return out;
}

std::optional<std::wstring> module_path(HMODULE module) {
  // The longest path Windows hands out.
  constexpr size_t kLongestPath = 32768;
  // The buffer grows 260, 520, 1040 and so on up to 33280 units. That last size is past
  // kLongestPath, so a path that still fills it ends the search.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    // Clears what earlier calls left behind, so that after a failure GetLastError speaks of this
    // call.
    SetLastError(ERROR_SUCCESS);
    const DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return std::nullopt;
    // The length leaves out the terminator, and a cut-off path returns the full buffer size. Only
    // a smaller length proves the path whole: 260 in a buffer of 260 means another round with 520.
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    if (path.size() >= kLongestPath) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return std::nullopt;
    }
    path.resize(path.size() * 2);
  }
}

namespace {

bool same(const Guid& ours, const GUID& sdk) { return IsEqualGUID(to_guid(ours), sdk) != 0; }

class FreeThreadedMarshaler final : public Marshaler {
 public:
  HResult marshal_for(ComUnknown* outer, void** out) override {
    // A marshaler of its own (not aggregated): it marshals the pointer it
    // is given, and the wrapper keeps the identity and the object.
    Held<IUnknown> inner;
    HRESULT hr = CoCreateFreeThreadedMarshaler(nullptr, inner.put());
    if (FAILED(hr)) return hr;
    Held<IMarshal> marshal = query<IMarshal>(inner.get(), IID_IMarshal, &hr);
    if (FAILED(hr)) return hr;
    // detach gives up the holder's reference and adopt takes it over uncounted, so it is released
    // once. `inner` may go at return because `marshal` has its own reference.
    return wrap_marshal(
        outer, ComRef<ComMarshal>::adopt(reinterpret_cast<ComMarshal*>(marshal.detach())), out);
  }
};

}  // namespace

std::unique_ptr<Marshaler> free_threaded_marshaler() {
  return std::make_unique<FreeThreadedMarshaler>();
}

bool interface_ids_match() {
  return same(kIidUnknown, IID_IUnknown) && same(kIidInspectable, __uuidof(IInspectable)) &&
         same(kIidAgileObject, IID_IAgileObject) && same(kIidMarshal, IID_IMarshal) &&
         same(kIidClassFactory, IID_IClassFactory) &&
         same(kIidTextInputProcessor, IID_ITfTextInputProcessor) &&
         same(kIidTextInputProcessorEx, __uuidof(ITfTextInputProcessorEx)) &&
         same(kIidKeyEventSink, IID_ITfKeyEventSink) &&
         same(kIidCompositionSink, IID_ITfCompositionSink) &&
         same(kIidThreadMgrEventSink, IID_ITfThreadMgrEventSink) &&
         same(kIidEditSession, IID_ITfEditSession) &&
         same(kIidWeakReference, __uuidof(IWeakReference)) &&
         same(kIidWeakReferenceSource, __uuidof(IWeakReferenceSource)) &&
         same(kCategoryTipKeyboard, GUID_TFCAT_TIP_KEYBOARD) &&
         same(kCategoryUiElementEnabled, sdk::GUID_TFCAT_TIPCAP_UIELEMENTENABLED) &&
         same(kCategoryImmersiveSupport, sdk::GUID_TFCAT_TIPCAP_IMMERSIVESUPPORT);
}

}  // namespace kiv::tsf::win32
