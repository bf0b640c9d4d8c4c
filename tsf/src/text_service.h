// The text service object the framework creates once for each thread
// manager it activates the keyboard on: the text input processor, the key
// event sink, the composition sink and the thread-manager event sink, over
// one ServiceState. Activation advises the two sinks and starts the engine
// warm-up; deactivation stops dictation, commits, waits for the engine's
// writes, withdraws the sinks and hides the pop-ups; a focus change commits and hides; a composition the
// application ends is committed without being written again.
//
// Built by the class factory (count 1, one unit of the module's live-object
// count until its last reference goes); every method runs on the host's UI
// thread and turns an internal failure into E_FAIL.
#pragma once

#include <memory>

#include "tsf/src/com_object.h"
#include "tsf/src/interfaces.h"
#include "tsf/src/module.h"
#include "tsf/src/service.h"
#include "tsf/src/service_state.h"

namespace kiv::tsf {

class TextService final
    : public ComObject<ComTextInputProcessorEx, ComKeyEventSink, ComCompositionSink,
                       ComThreadMgrEventSink> {
 public:
  // A new object with a count of 1 and a fresh state.
  static TextService* create(Module& module);

  // ITfTextInputProcessor(Ex)
  HResult KIV_COM_CALL Activate(ComUnknown* thread_mgr, ClientId client_id) override;
  HResult KIV_COM_CALL Deactivate() override;
  HResult KIV_COM_CALL ActivateEx(ComUnknown* thread_mgr, ClientId client_id,
                                  uint32_t flags) override;

  // ITfKeyEventSink
  HResult KIV_COM_CALL OnSetFocus(Bool foreground) override;
  HResult KIV_COM_CALL OnTestKeyDown(ComUnknown* context, WParam key, LParam data,
                                     Bool* eaten) override;
  HResult KIV_COM_CALL OnTestKeyUp(ComUnknown* context, WParam key, LParam data,
                                   Bool* eaten) override;
  HResult KIV_COM_CALL OnKeyDown(ComUnknown* context, WParam key, LParam data,
                                 Bool* eaten) override;
  HResult KIV_COM_CALL OnKeyUp(ComUnknown* context, WParam key, LParam data, Bool* eaten) override;
  HResult KIV_COM_CALL OnPreservedKey(ComUnknown* context, const Guid* key, Bool* eaten) override;

  // ITfCompositionSink
  HResult KIV_COM_CALL OnCompositionTerminated(EditCookie cookie,
                                               ComUnknown* composition) override;

  // ITfThreadMgrEventSink
  HResult KIV_COM_CALL OnInitDocumentMgr(ComUnknown* document_mgr) override;
  HResult KIV_COM_CALL OnUninitDocumentMgr(ComUnknown* document_mgr) override;
  HResult KIV_COM_CALL OnSetFocus(ComUnknown* focus, ComUnknown* previous) override;
  HResult KIV_COM_CALL OnPushContext(ComUnknown* context) override;
  HResult KIV_COM_CALL OnPopContext(ComUnknown* context) override;

  Module& module() { return module_; }
  const std::shared_ptr<ServiceState>& state() { return state_; }
  Service service() { return Service{&module_, state_}; }

 private:
  explicit TextService(Module& module);
  ~TextService() override = default;
  void* own_table(const Guid& iid) override;

  HResult activate(ComUnknown* thread_mgr, ClientId client_id);

  Module& module_;
  LiveObject live_;
  std::shared_ptr<ServiceState> state_;
};

}  // namespace kiv::tsf
