// What the typing parts of the text service work on: the module of the
// process and the state of one instance. Cheap to copy; a copy holds one
// strong reference to the state, as a click callback or a timer entry must
// while a window or a timer may call back. Also the two things every part
// reaches for: the engine session and a window's click callback. UI thread.
#pragma once

#include <memory>

#include "tsf/src/module.h"
#include "tsf/src/service_state.h"

namespace kiv::tsf {

struct Service {
  Module* module = nullptr;
  std::shared_ptr<ServiceState> state;

  Platform& platform() const { return module->platform(); }
  PopupHost& popups() const { return *module->platform().popups; }
  StateBorrow<ServiceFields> write() const { return state->write(); }
  StateBorrow<const ServiceFields> read() const { return state->read(); }
};

// The session of the state, made on first use once the engine Context is
// built; null before. The caller holds the state for writing while it uses
// the result.
core::Session* engine_session(Module& module, ServiceFields& fields);

// A new callback holding the service, for one show of a window: its clicks
// go to the module's hooks (the library's route them as clicks.h says), so
// that what shows a window needs nothing of what a click does.
ClickCallback click_callback(const Service& service);

}  // namespace kiv::tsf
