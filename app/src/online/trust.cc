/*
 * Presents the embedded root bundle as text without copying it.
 */
#include "app/src/online/trust.h"

#include <cstdint>
#include <span>

namespace kiv::core::embedded {
std::span<const std::uint8_t> builtin_trust_bundle();
}  // namespace kiv::core::embedded

namespace kiv::app {

std::string_view builtin_trust_pem() {
  const std::span<const std::uint8_t> bytes = core::embedded::builtin_trust_bundle();
  // The length comes from the span, so callers must not count on a closing zero byte.
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace kiv::app
