// The state of one text service instance: everything the key test, the
// key-down path, edit sessions, window refreshes and dictation read and
// change, behind the UI state guard (ui/src/state_guard.h). An operation
// borrows it for reading (several readers at once) or for writing (alone);
// a borrow the guard refuses is an internal failure: the operation stops
// and its COM method answers E_FAIL, never a wait. No borrow is held across
// a call into the framework that may call back into the service.
//
// Shared (std::shared_ptr) by the TextService, its pending edit sessions
// and its window click callbacks; used on the host's UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/src/extras/recent_extras.h"
#include "core/src/session/session.h"
#include "dictation/src/dictation_state.h"
#include "dictation/src/worker.h"
#include "tsf/src/com.h"
#include "tsf/src/document_context.h"
#include "tsf/src/framework.h"
#include "tsf/src/interfaces.h"
#include "tsf/src/popup_host.h"
#include "ui/src/state_guard.h"

namespace kiv::tsf {

// A window handle as a number (an HWND on Windows).
using WindowHandle = uint64_t;

struct ServiceFields {
  PanelContent panel;
  std::optional<size_t> selected_suggestion;
  // The running dictation worker; dropping it ends the worker.
  std::unique_ptr<dictation::DictationWorker> worker;
  // The card's status, the last result's text and raw transcript, and
  // whether the microphone is open.
  dictation::DictationState dictation;
  std::vector<std::string> next_words;
  std::optional<core::Session> session;
  std::optional<core::RecentStore> recent;
  std::optional<std::string> text_before;
  uint64_t generation = 0;
  WindowHandle dictation_window = 0;
  ComRef<TextRange> target_range;
  ComRef<ThreadManager> thread_mgr;
  ComRef<Composition> composition;
  ComRef<ComCompositionSink> composition_sink;
  ComRef<DocumentContext> document;
  Rect caret_rect;
  ClientId client_id = 0;
  uint32_t sink_cookie = 0;
  bool dictation_inserted = false;
  bool target_armed = false;
};

// A word is being composed.
inline bool is_composing(const ServiceFields& fields) {
  return fields.session && fields.session->composer().composing();
}

// A borrow of the state (`const ServiceFields` for reading); given back when
// it goes out of scope.
template <class Fields>
using StateBorrow = ui::StateGuard<ServiceFields>::Borrow<Fields>;

class ServiceState {
 public:
  ServiceState() = default;
  ServiceState(const ServiceState&) = delete;
  ServiceState& operator=(const ServiceState&) = delete;

  // Throw InternalFailure when the guard refuses the borrow.
  StateBorrow<const ServiceFields> read();
  StateBorrow<ServiceFields> write();

  bool borrowed() const { return fields_.borrowed(); }

 private:
  ui::StateGuard<ServiceFields> fields_{std::in_place};
};

}  // namespace kiv::tsf
