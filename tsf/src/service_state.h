// The state of one text service instance: everything the key test, the
// key-down path, edit sessions, window refreshes and dictation read and
// change, behind a single-owner borrow guard. An operation borrows it for
// reading (several readers at once) or for writing (alone); any other
// overlap is a programming error reported at once as an InternalFailure,
// never a wait. No borrow is held across a call into the framework that may
// call back into the service.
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

class ServiceState;

// A borrow of the state; let go when it goes out of scope.
template <class Fields>
class StateBorrow {
 public:
  StateBorrow(StateBorrow&& other) noexcept
      : state_(std::exchange(other.state_, nullptr)), fields_(other.fields_) {}
  StateBorrow(const StateBorrow&) = delete;
  StateBorrow& operator=(const StateBorrow&) = delete;
  ~StateBorrow();

  Fields* operator->() const { return fields_; }
  Fields& operator*() const { return *fields_; }

 private:
  friend class ServiceState;
  StateBorrow(ServiceState* state, Fields* fields) : state_(state), fields_(fields) {}

  ServiceState* state_;
  Fields* fields_;
};

class ServiceState {
 public:
  ServiceState() = default;
  ServiceState(const ServiceState&) = delete;
  ServiceState& operator=(const ServiceState&) = delete;

  // Throw InternalFailure when the guard is taken in a way that conflicts.
  StateBorrow<const ServiceFields> read();
  StateBorrow<ServiceFields> write();

  bool borrowed() const { return readers_ != 0 || writing_; }

 private:
  friend class StateBorrow<const ServiceFields>;
  friend class StateBorrow<ServiceFields>;
  void let_go(const ServiceFields*) { --readers_; }
  void let_go(ServiceFields*) { writing_ = false; }

  ServiceFields fields_;
  int readers_ = 0;
  bool writing_ = false;
};

template <class Fields>
StateBorrow<Fields>::~StateBorrow() {
  if (state_) state_->let_go(fields_);
}

}  // namespace kiv::tsf
