// For tests of local dates and hours: runs a scope under one time zone
// (TZ) and puts the process's zone back after. Not for tests that run
// threads reading the zone meanwhile. A zone written the POSIX way
// ("UTC0", "BDT-6") means the same to the Windows C library.
#pragma once

#include <optional>
#include <string>

#include "core/src/base/os.h"

namespace kiv::core::testing {

class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) : old_(os::environment_variable("TZ")) {
    os::set_environment_variable("TZ", zone);
    os::reset_time_zone();
  }
  ~ScopedTimeZone() {
    os::set_environment_variable("TZ", old_);
    os::reset_time_zone();
  }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  std::optional<std::string> old_;
};

}  // namespace kiv::core::testing
