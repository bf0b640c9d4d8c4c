// The framework's thread manager in the service's terms: the key event sink
// through ITfKeystrokeMgr, the thread-manager event sink through ITfSource,
// the focused document's top context. And the Framework that turns the
// objects a method receives into the service's terms.
#include "tsf/src/win32/com_bridge.h"
#include "tsf/src/win32/platform_win32.h"

namespace kiv::tsf::win32 {

namespace {

// The manager reference is the only state. Each advise or unadvise call queries it again for the
// interface that call needs, and a failed query's HRESULT goes back before that interface is
// touched.
class Win32ThreadManager final : public SingleTableObject<ThreadManager, kIidThreadManager> {
 public:
  // Receives the reference that Win32Framework::thread_manager detaches from its own holder.
  explicit Win32ThreadManager(ITfThreadMgr* thread_mgr) : thread_mgr_(thread_mgr) {}

  HResult KIV_COM_CALL advise_key_event_sink(ClientId client, ComKeyEventSink* sink,
                                             Bool foreground) override {
    HRESULT hr = S_OK;
    Held<ITfKeystrokeMgr> keys =
        query<ITfKeystrokeMgr>(thread_mgr_.get(), IID_ITfKeystrokeMgr, &hr);
    if (FAILED(hr)) return hr;
    // The cast relies on ComKeyEventSink having the vtable layout of ITfKeyEventSink: a method
    // added or reordered there would make the framework call the wrong slot.
    return keys->AdviseKeyEventSink(client, reinterpret_cast<ITfKeyEventSink*>(sink), foreground);
  }

  HResult KIV_COM_CALL unadvise_key_event_sink(ClientId client) override {
    HRESULT hr = S_OK;
    Held<ITfKeystrokeMgr> keys =
        query<ITfKeystrokeMgr>(thread_mgr_.get(), IID_ITfKeystrokeMgr, &hr);
    if (FAILED(hr)) return hr;
    return keys->UnadviseKeyEventSink(client);
  }

  HResult KIV_COM_CALL advise_thread_mgr_event_sink(ComThreadMgrEventSink* sink,
                                                    uint32_t* cookie) override {
    HRESULT hr = S_OK;
    Held<ITfSource> source = query<ITfSource>(thread_mgr_.get(), IID_ITfSource, &hr);
    if (FAILED(hr)) return hr;
    // DWORD is a different type from uint32_t on Windows, so the cookie arrives in a local; the
    // caller's variable is written only on success.
    DWORD advised = 0;
    hr = source->AdviseSink(IID_ITfThreadMgrEventSink, as_unknown(sink), &advised);
    if (SUCCEEDED(hr)) *cookie = advised;
    return hr;
  }

  HResult KIV_COM_CALL unadvise_sink(uint32_t cookie) override {
    HRESULT hr = S_OK;
    Held<ITfSource> source = query<ITfSource>(thread_mgr_.get(), IID_ITfSource, &hr);
    if (FAILED(hr)) return hr;
    return source->UnadviseSink(cookie);
  }

  // A success code can come with a null *out, when no document has the focus or it has no context,
  // so a caller must test the pointer too. A context that is returned carries a reference the
  // caller must release.
  HResult KIV_COM_CALL focused_context(DocumentContext** out) override {
    *out = nullptr;
    Held<ITfDocumentMgr> focus;
    HRESULT hr = thread_mgr_->GetFocus(focus.put());
    if (FAILED(hr) || !focus) return hr;
    Held<ITfContext> top;
    hr = focus->GetTop(top.put());
    if (FAILED(hr) || !top) return hr;
    *out = document_context(top.get()).detach();
    return S_OK;
  }

 private:
  Held<ITfThreadMgr> thread_mgr_;
};

class Win32Framework final : public Framework {
 public:
  // Null when the object is not a thread manager. Otherwise the queried reference moves into the
  // new object, and adopt takes over that object's first reference.
  ComRef<ThreadManager> thread_manager(ComUnknown* thread_mgr) override {
    HRESULT hr = S_OK;
    Held<ITfThreadMgr> manager = query<ITfThreadMgr>(as_unknown(thread_mgr), IID_ITfThreadMgr, &hr);
    if (FAILED(hr)) return nullptr;
    return ComRef<ThreadManager>::adopt(new Win32ThreadManager(manager.detach()));
  }

  // Here the queried context is only lent, with get(), whereas thread_manager gives its reference
  // away with detach().
  ComRef<DocumentContext> document(ComUnknown* context) override {
    HRESULT hr = S_OK;
    Held<ITfContext> framework_context =
        query<ITfContext>(as_unknown(context), IID_ITfContext, &hr);
    if (FAILED(hr)) return nullptr;
    return document_context(framework_context.get());
  }
};

}  // namespace

std::unique_ptr<Framework> framework() { return std::make_unique<Win32Framework>(); }

}  // namespace kiv::tsf::win32
