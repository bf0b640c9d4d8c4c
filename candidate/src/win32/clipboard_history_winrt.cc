#include "candidate/src/win32/clipboard_history_winrt.h"

#include <windows.h>
#include <asyncinfo.h>
#include <inspectable.h>
#include <roapi.h>
#include <winstring.h>

#include <string>
#include <string_view>

#include "core/src/base/win32/wide.h"

namespace kiv::candidate {

namespace {

// The Windows Runtime's interfaces as the SDK's metadata lays them out;
// only the methods called here are named, in their vtable order.
// Parameterized interfaces (IAsyncOperation, IVectorView) are called
// through the pointer a method hands out, never asked for by IID.

// A COM interface has no virtual destructor: its objects end with Release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// Windows.ApplicationModel.DataTransfer.IClipboardStatics2.
constexpr IID kIidClipboardStatics2 = {0xD2AC1B6A, 0xD29F, 0x554B, {0xB3, 0x03, 0xF0, 0x45, 0x23, 0x45, 0xFE, 0x02}};

struct IClipboardStatics2 : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE GetHistoryItemsAsync(IInspectable** operation) = 0;
  virtual HRESULT STDMETHODCALLTYPE ClearHistory(boolean* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE DeleteItemFromHistory(IInspectable* item, boolean* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetHistoryItemAsContent(IInspectable* item, INT32* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE IsHistoryEnabled(boolean* result) = 0;
};

// IAsyncOperation<T>: GetResults writes a T (an interface pointer or an
// HSTRING, both one pointer wide).
struct IAsyncOperationAny : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE put_Completed(IUnknown* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Completed(IUnknown** handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetResults(void* results) = 0;
};

// ClipboardHistoryItemsResult's default interface.
struct IClipboardHistoryItemsResult : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE get_Status(INT32* value) = 0;  // 0: success
  virtual HRESULT STDMETHODCALLTYPE get_Items(IInspectable** value) = 0;
};

// IVectorView<ClipboardHistoryItem>.
struct IVectorViewAny : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE GetAt(UINT32 index, IInspectable** item) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Size(UINT32* size) = 0;
};

struct IClipboardHistoryItem : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE get_Id(HSTRING* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Timestamp(INT64* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Content(IInspectable** value) = 0;
};

struct IDataPackageView : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE get_Properties(IInspectable** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_RequestedOperation(INT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE ReportOperationCompleted(INT32 value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AvailableFormats(IInspectable** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE Contains(HSTRING format, boolean* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDataAsync(HSTRING format, IInspectable** operation) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetTextAsync(IInspectable** operation) = 0;
};

#pragma GCC diagnostic pop

// Releases an interface pointer when it goes.
template <typename T>
class Ref {
 public:
  Ref() = default;
  ~Ref() {
    if (p_) p_->Release();
  }
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // Where a method writes the pointer, typed as that method declares it.
  template <typename As = IInspectable>
  As** put() {
    return reinterpret_cast<As**>(&p_);
  }

 private:
  T* p_ = nullptr;
};

class HString {
 public:
  explicit HString(std::wstring_view text) {
    if (FAILED(WindowsCreateString(text.data(), UINT32(text.size()), &h_))) h_ = nullptr;
  }
  HString() = default;
  ~HString() {
    if (h_) WindowsDeleteString(h_);
  }
  HString(const HString&) = delete;
  HString& operator=(const HString&) = delete;
  HSTRING get() const { return h_; }
  HSTRING* put() { return &h_; }
  std::string utf8() const {
    UINT32 length = 0;
    const wchar_t* raw = WindowsGetStringRawBuffer(h_, &length);
    return core::from_wide(std::wstring_view(raw, length));
  }

 private:
  HSTRING h_ = nullptr;
};

// Waits for an operation to end, at most until `deadline`, and takes its
// results into `out`; one still running then is cancelled. The reader
// thread is its own, so it waits by looking at the status now and then
// rather than with a completion handler, whose parameterized type the
// runtime would ask for.
bool finish(IAsyncOperationAny* operation, void* out, const core::MonotonicClock& clock,
            core::MonotonicTime deadline) {
  Ref<IAsyncInfo> info;
  if (FAILED(operation->QueryInterface(IID_IAsyncInfo, reinterpret_cast<void**>(info.put<IAsyncInfo>())))) {
    return false;
  }
  AsyncStatus status = AsyncStatus::Started;
  const CallState state = wait_for_call(clock, deadline, [&] {
    if (FAILED(info->get_Status(&status))) return CallState::kFailed;
    return status == AsyncStatus::Started ? CallState::kRunning : CallState::kDone;
  });
  if (state == CallState::kRunning) info->Cancel();
  const bool ok = state == CallState::kDone && status == AsyncStatus::Completed && SUCCEEDED(operation->GetResults(out));
  info->Close();
  return ok;
}

class WinrtHistory final : public ClipboardHistorySource {
 public:
  WinrtHistory() {
    const HRESULT hr = RoInitialize(RO_INIT_MULTITHREADED);
    initialized_ = SUCCEEDED(hr);  // S_FALSE too: undone once either way
  }
  ~WinrtHistory() override {
    // Before the thread's runtime goes.
    if (items_) items_->Release();
    if (initialized_) RoUninitialize();
  }

  Open open() override {
    HString name(L"Windows.ApplicationModel.DataTransfer.Clipboard");
    Ref<IClipboardStatics2> statics;
    if (!name.get() ||
        FAILED(RoGetActivationFactory(name.get(), kIidClipboardStatics2, reinterpret_cast<void**>(statics.put<IClipboardStatics2>())))) {
      return Open::kFailed;
    }
    boolean enabled = 0;
    if (FAILED(statics->IsHistoryEnabled(&enabled))) return Open::kFailed;
    if (!enabled) return Open::kOff;
    Ref<IAsyncOperationAny> operation;
    if (FAILED(statics->GetHistoryItemsAsync(operation.put()))) return Open::kFailed;
    Ref<IClipboardHistoryItemsResult> result;
    if (!finish(operation.get(), result.put(), clock_, deadline_)) return Open::kFailed;
    INT32 status = -1;
    if (FAILED(result->get_Status(&status))) return Open::kFailed;
    if (status != 0) return Open::kOff;  // access denied, or the history turned off meanwhile
    if (FAILED(result->get_Items(reinterpret_cast<IInspectable**>(&items_))) || !items_) return Open::kFailed;
    return Open::kOpen;
  }

  size_t item_count() override {
    UINT32 size = 0;
    if (!items_ || FAILED(items_->get_Size(&size))) return 0;
    return size;
  }

  Item item(size_t index) override {
    Ref<IClipboardHistoryItem> entry;
    if (!items_ || FAILED(items_->GetAt(UINT32(index), entry.put()))) return {Item::Kind::kFailed, {}};
    Ref<IDataPackageView> view;
    if (FAILED(entry->get_Content(view.put()))) return {Item::Kind::kFailed, {}};
    HString text_format(L"Text");
    boolean has_text = 0;
    if (FAILED(view->Contains(text_format.get(), &has_text))) return {Item::Kind::kFailed, {}};
    if (!has_text) return {Item::Kind::kOther, {}};
    Ref<IAsyncOperationAny> operation;
    if (FAILED(view->GetTextAsync(operation.put()))) return {Item::Kind::kFailed, {}};
    HString text;
    if (!finish(operation.get(), text.put(), clock_, deadline_)) return {Item::Kind::kFailed, {}};
    return {Item::Kind::kText, text.utf8()};
  }

 private:
  bool initialized_ = false;
  IVectorViewAny* items_ = nullptr;  // owned
  // The source lives for one read: every wait of it shares one limit.
  const core::SystemMonotonicClock clock_;
  const core::MonotonicTime deadline_ = clock_.now() + kClipboardReadLimit;
};

}  // namespace

std::unique_ptr<ClipboardHistorySource> winrt_clipboard_history() { return std::make_unique<WinrtHistory>(); }

}  // namespace kiv::candidate
