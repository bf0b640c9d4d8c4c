// The tray updater's notification-area icon as the notices' TrayIcon:
// NIM_MODIFY on icon 1 of the tray window. The tray window's thread only.
#pragma once

#include <windows.h>

#include "app/src/update/tray_notices.h"

namespace kiv::app {

class NotifyIconTray final : public TrayIcon {
 public:
  explicit NotifyIconTray(HWND window) : window_(window) {}
  bool modify(const TrayChange& change) override;

 private:
  HWND window_;
};

}  // namespace kiv::app
