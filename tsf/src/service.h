// What the typing parts of the text service work on: the module of the
// process and the state of one instance. Cheap to copy; a copy holds one
// strong reference to the state, as a click callback or a timer entry must
// while a window or a timer may call back. UI thread.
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

}  // namespace kiv::tsf
