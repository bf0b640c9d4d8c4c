// Every time-out and lock wait of the online services in one policy object.
// The composition root passes the product's values; tests pass them scaled
// down, so that a test of a time-out runs in milliseconds.
#pragma once

#include <chrono>
#include <cstdint>

namespace kiv::app {

struct Timeouts {
  using ms = std::chrono::milliseconds;
  // Whole exchanges, per endpoint.
  ms token{20000};
  ms profile{15000};
  ms ping{10000};
  ms learn{10000};
  ms broadcasts{10000};
  ms manifest{10000};
  ms installer{600000};
  // No byte of the installer for this long ends its download.
  ms installer_stall{30000};
  // Connecting alone, within any of the above.
  ms connect_cap{30000};
  // Waits for the named locks.
  uint32_t download_lock_ms = 30000;
  uint32_t broadcast_read_lock_ms = 1000;
  uint32_t broadcast_write_lock_ms = 2000;

  // Every value multiplied by `factor` (0.01 turns 20 s into 200 ms); a
  // non-zero value never drops to 0.
  Timeouts scaled(double factor) const;
};

}  // namespace kiv::app
