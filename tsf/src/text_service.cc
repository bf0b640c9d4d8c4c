/*
 * Connects the framework's COM callbacks to one ServiceState and to the module's hooks. Activation
 * advises the sinks first and stores its references once both are accepted; deactivation runs the
 * hooks, then takes the references out again. Key-downs, focus changes and ended compositions go
 * on to the hooks through service(), which shares the same state. References are moved out while
 * the state is held and released after it.
 */
#include "tsf/src/text_service.h"

#include <utility>

#include "tsf/src/app_identity.h"
#include "tsf/src/key_test.h"
#include "tsf/src/service_hooks.h"

namespace kiv::tsf {

// The raw pointer carries the object's first reference, so the caller has to adopt or release it.
TextService* TextService::create(Module& module) { return new TextService(module); }

TextService::TextService(Module& module)
    : ComObject(module.marshaler()),
      module_(module),
      live_(module),
      state_(std::make_shared<ServiceState>()) {}

// Each interface is a separate base with its own table, so the cast must name the base that
// matches the identifier. An identifier not listed here gives null.
void* TextService::own_table(const Guid& iid) {
  // The plain processor interface is answered with the Ex table, which
  // begins with the same slots.
  if (iid == kIidTextInputProcessorEx || iid == kIidTextInputProcessor) {
    return static_cast<ComTextInputProcessorEx*>(this);
  }
  if (iid == kIidKeyEventSink) return static_cast<ComKeyEventSink*>(this);
  if (iid == kIidCompositionSink) return static_cast<ComCompositionSink*>(this);
  if (iid == kIidThreadMgrEventSink) return static_cast<ComThreadMgrEventSink*>(this);
  return nullptr;
}

HResult TextService::activate(ComUnknown* thread_mgr, ClientId client_id) {
  // Comes before the checks, so the warm-up is requested even when the activation then fails.
  module_.spawn_warm_up();
  if (thread_mgr == nullptr) return kEPointer;
  ComRef<ThreadManager> manager = module_.platform().framework->thread_manager(thread_mgr);
  if (!manager) return kENoInterface;
  HResult hr =
      manager->advise_key_event_sink(client_id, static_cast<ComKeyEventSink*>(this), 1);
  // Nothing to undo yet. From here on, a failure has to withdraw the key sink.
  if (failed(hr)) return hr;
  uint32_t cookie = 0;
  hr = manager->advise_thread_mgr_event_sink(static_cast<ComThreadMgrEventSink*>(this), &cookie);
  if (failed(hr)) {
    // Nothing of a failed activation stays, the key sink included.
    (void)manager->unadvise_key_event_sink(client_id);
    return hr;
  }
  // The replaced references are let go after the state.
  ComRef<ThreadManager> old_manager;
  ComRef<ComCompositionSink> old_sink;
  {
    auto fields = state_->write();
    fields->sink_cookie = cookie;
    old_manager = std::exchange(fields->thread_mgr, std::move(manager));
    fields->client_id = client_id;
    // The state now holds a reference to this very object, which in turn owns the state. The cycle
    // keeps the service alive until Deactivate moves the sink out.
    old_sink = std::exchange(fields->composition_sink, ComRef<ComCompositionSink>::share(
                                                           static_cast<ComCompositionSink*>(this)));
  }
  return kSOk;
}

HResult TextService::Activate(ComUnknown* thread_mgr, ClientId client_id) {
  return com_boundary([&] { return activate(thread_mgr, client_id); });
}

// The flags are ignored, so both entry points activate alike.
HResult TextService::ActivateEx(ComUnknown* thread_mgr, ClientId client_id, uint32_t) {
  return com_boundary([&] { return activate(thread_mgr, client_id); });
}

HResult TextService::Deactivate() {
  return com_boundary([&] {
    // The hooks run first, while the state still has its manager, document and composition for the
    // commit to work with.
    ServiceHooks& hooks = module_.hooks();
    hooks.stop_dictation(service());
    hooks.commit_and_hide(service());
    {
      // What the commits changed reaches the disk before the keyboard goes.
      auto fields = state_->write();
      if (fields->session) fields->session->flush();
    }
    ComRef<ThreadManager> manager;
    ClientId client_id = 0;
    uint32_t cookie = 0;
    {
      auto fields = state_->write();
      manager = std::move(fields->thread_mgr);
      // Copied rather than moved, so the id stays in the state. The manager is moved out, and a
      // second Deactivate therefore finds none and withdraws nothing.
      client_id = fields->client_id;
      cookie = fields->sink_cookie;
    }
    if (manager) {
      (void)manager->unadvise_key_event_sink(client_id);
      (void)manager->unadvise_sink(cookie);
      manager.reset();
    }
    ComRef<Composition> composition;
    ComRef<ComCompositionSink> sink;
    ComRef<DocumentContext> document;
    {
      auto fields = state_->write();
      composition = std::move(fields->composition);
      sink = std::move(fields->composition_sink);
      document = std::move(fields->document);
    }
    composition.reset();
    // This lets go of the state's reference to this object. The hook call below still uses the
    // object, so another reference, normally the caller's, must outlast the method.
    sink.reset();
    document.reset();
    hooks.hide_windows_now(service());
    return kSOk;
  });
}

// The key sink's focus notice needs no work; the overload taking two documents does the
// committing.
HResult TextService::OnSetFocus(Bool) { return kSOk; }

HResult TextService::OnTestKeyDown(ComUnknown* context, WParam key, LParam, Bool* eaten) {
  return com_boundary([&] {
    if (eaten == nullptr) return kEPointer;
    // The key code is the low 16 bits: 0x10041 is handled as 0x41, here and in OnKeyDown.
    const bool answer = test_key(service(), static_cast<uint16_t>(key & 0xFFFF), context);
    *eaten = answer ? 1 : 0;
    return kSOk;
  });
}

HResult TextService::OnKeyDown(ComUnknown* context, WParam key, LParam, Bool* eaten) {
  return com_boundary([&] {
    if (eaten == nullptr) return kEPointer;
    // The hook fills in eaten and its result goes back unchanged; only the null check is done
    // here.
    return module_.hooks().key_down(service(), context, static_cast<uint16_t>(key & 0xFFFF), eaten);
  });
}

namespace {

// Shared answer for events the keyboard leaves to the application. Even then the caller must
// supply eaten, and null is refused.
HResult not_eaten(Bool* eaten) {
  if (eaten == nullptr) return kEPointer;
  *eaten = 0;
  return kSOk;
}

}  // namespace

HResult TextService::OnTestKeyUp(ComUnknown*, WParam, LParam, Bool* eaten) {
  return not_eaten(eaten);
}

HResult TextService::OnKeyUp(ComUnknown*, WParam, LParam, Bool* eaten) { return not_eaten(eaten); }

HResult TextService::OnPreservedKey(ComUnknown*, const Guid*, Bool* eaten) {
  return not_eaten(eaten);
}

HResult TextService::OnCompositionTerminated(EditCookie, ComUnknown*) {
  return com_boundary([&] {
    // Looked up before the state is taken, so the lookup does not run while the state is held.
    const AppIdentity app = current_app(*module_.platform().process);
    ComRef<Composition> ended;
    {
      auto fields = state_->write();
      ended = std::move(fields->composition);
      // The application already holds the composed text.
      if (fields->session) (void)fields->session->commit(app.id, app.name);
    }
    ended.reset();
    // The guard has ended by now, because the hook receives the same state through service() and
    // may need it.
    module_.hooks().hide_candidates(service());
    return kSOk;
  });
}

HResult TextService::OnInitDocumentMgr(ComUnknown*) { return kSOk; }
HResult TextService::OnUninitDocumentMgr(ComUnknown*) { return kSOk; }

HResult TextService::OnSetFocus(ComUnknown*, ComUnknown*) {
  return com_boundary([&] {
    // Neither argument is looked at, so focus moving to nothing commits just as a move to another
    // document does.
    module_.hooks().commit_and_hide(service());
    return kSOk;
  });
}

HResult TextService::OnPushContext(ComUnknown*) { return kSOk; }
HResult TextService::OnPopContext(ComUnknown*) { return kSOk; }

}  // namespace kiv::tsf
