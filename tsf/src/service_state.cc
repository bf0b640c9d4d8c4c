/*
 * Lends out the guarded state for reading or writing, and turns a borrow the guard refuses into a
 * thrown InternalFailure, so a caller that gets a borrow can use it unchecked.
 */
#include "tsf/src/service_state.h"

#include <utility>

#include "tsf/src/com_object.h"

namespace kiv::tsf {

StateBorrow<const ServiceFields> ServiceState::read() {
  auto borrow = fields_.read();
  if (!borrow) throw InternalFailure("service state read while it is borrowed for writing");
  return std::move(*borrow);
}

StateBorrow<ServiceFields> ServiceState::write() {
  auto borrow = fields_.write();
  if (!borrow) throw InternalFailure("service state borrowed for writing while it is borrowed");
  return std::move(*borrow);
}

}  // namespace kiv::tsf
