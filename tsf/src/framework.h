// What the text service needs of the framework's thread manager, in its own
// terms (advising and withdrawing its two sinks, the focused document), and
// the Framework seam that turns the framework objects a method receives as
// plain pointers into the service's terms: on Windows adapters over
// ITfThreadMgr and ITfContext, on Linux the simulated framework's own
// objects, found by QueryInterface.
//
// Used on the host's UI thread only.
#pragma once

#include <cstdint>

#include "tsf/src/com.h"
#include "tsf/src/document_context.h"
#include "tsf/src/interfaces.h"

namespace kiv::tsf {

class ThreadManager : public ComUnknown {
 public:
  virtual HResult KIV_COM_CALL advise_key_event_sink(ClientId client, ComKeyEventSink* sink,
                                                     Bool foreground) = 0;
  virtual HResult KIV_COM_CALL unadvise_key_event_sink(ClientId client) = 0;
  virtual HResult KIV_COM_CALL advise_thread_mgr_event_sink(ComThreadMgrEventSink* sink,
                                                            uint32_t* cookie) = 0;
  virtual HResult KIV_COM_CALL unadvise_sink(uint32_t cookie) = 0;
  // The top context of the focused document; null when there is none.
  virtual HResult KIV_COM_CALL focused_context(DocumentContext** out) = 0;

 protected:
  ~ThreadManager() = default;
};

inline constexpr Guid kIidThreadManager = {0xEFA370F7, 0x7D2B, 0x473C,
                                           {0xAF, 0xC2, 0x81, 0xC7, 0x57, 0x14, 0xC8, 0x0F}};

class Framework {
 public:
  virtual ~Framework() = default;
  // Null when the object is not one the service can work with.
  virtual ComRef<ThreadManager> thread_manager(ComUnknown* thread_mgr) = 0;
  virtual ComRef<DocumentContext> document(ComUnknown* context) = 0;
};

// The Linux framework: the host's objects answer QueryInterface for the
// service's own interfaces.
class QueryFramework final : public Framework {
 public:
  ComRef<ThreadManager> thread_manager(ComUnknown* thread_mgr) override;
  ComRef<DocumentContext> document(ComUnknown* context) override;
};

}  // namespace kiv::tsf
