// A tray icon for the tests of the notices and the tray updater: it records
// every change it is asked for and takes them, or refuses them all once
// told to (no notification area, the icon gone). One thread at a time, as
// the tray window's thread is.
#pragma once

#include <vector>

#include "app/src/update/tray_notices.h"

namespace kiv::app::testing {

class FakeTrayIcon final : public TrayIcon {
 public:
  bool modify(const TrayChange& change) override {
    changes.push_back(change);
    return accepts;
  }

  bool accepts = true;
  std::vector<TrayChange> changes;  // asked for, taken or not
};

}  // namespace kiv::app::testing
