/*
 * Derives a scaled copy of the time limits and leaves the original as it was.
 */
#include "app/src/online/timeouts.h"

#include <algorithm>
#include <cmath>

namespace kiv::app {
namespace {

// 1000 times 0.00001 is 0.01, which rounds to 0 and is raised to 1; only a zero stays zero.
int64_t scale(int64_t value, double factor) {
  if (value == 0) return 0;
  return std::max<int64_t>(1, std::llround(static_cast<double>(value) * factor));
}

}  // namespace

// A field added to Timeouts must join one of these lists, or it is copied unscaled.
Timeouts Timeouts::scaled(double factor) const {
  Timeouts t = *this;
  for (ms* m : {&t.token, &t.profile, &t.ping, &t.learn, &t.broadcasts, &t.manifest, &t.installer,
                &t.installer_stall, &t.connect_cap}) {
    *m = ms(scale(m->count(), factor));
  }
  for (uint32_t* w : {&t.download_lock_ms, &t.broadcast_read_lock_ms, &t.broadcast_write_lock_ms}) {
    *w = static_cast<uint32_t>(scale(*w, factor));
  }
  return t;
}

}  // namespace kiv::app
