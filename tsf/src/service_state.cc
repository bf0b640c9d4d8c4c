#include "tsf/src/service_state.h"

#include "tsf/src/com_object.h"

namespace kiv::tsf {

StateBorrow<const ServiceFields> ServiceState::read() {
  if (writing_) throw InternalFailure("service state read while it is borrowed for writing");
  ++readers_;
  return StateBorrow<const ServiceFields>(this, &fields_);
}

StateBorrow<ServiceFields> ServiceState::write() {
  if (writing_ || readers_ != 0) {
    throw InternalFailure("service state borrowed for writing while it is borrowed");
  }
  writing_ = true;
  return StateBorrow<ServiceFields>(this, &fields_);
}

}  // namespace kiv::tsf
