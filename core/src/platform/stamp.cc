/*
 * Turns a millisecond count into a nanosecond stamp, refusing counts whose nanoseconds would
 * overflow a signed 64-bit number.
 */
#include "core/src/platform/stamp.h"

#include <limits>

namespace kiv::core {

std::optional<Stamp> stamp_from_unix_millis(uint64_t millis) {
  constexpr uint64_t kMaxMillis = static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) / 1000000;
  if (millis > kMaxMillis) return std::nullopt;
  return Stamp(std::chrono::milliseconds(static_cast<int64_t>(millis)));
}

}  // namespace kiv::core
