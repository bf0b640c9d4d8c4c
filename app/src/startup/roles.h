// The role of one start of `kiv`, chosen once from its command line by
// tests tried in a fixed order (the first that matches decides): the weekly
// report, the PC check, the keyboard repair and enabling, the elevated
// install step, the tray updater, and otherwise the settings window.
//
// Switches are whole arguments compared byte for byte; a switch's value is
// the next argument, whatever it looks like; anything else is ignored.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/src/platform/user_folder.h"

namespace kiv::app {

enum class RoleKind {
  kReport,          // "--report"
  kCheckPc,         // "--check-pc" FILE, with "--repair"
  kRepairKeyboard,  // "--repair-keyboard"
  kEnableKeyboard,  // "--enable-keyboard", with "--update"
  kInstallUpdate,   // "--install-update", with "--from" FOLDER
  kUpdater,         // "--updater", with "--after-update"
  kWindow,          // none of them
};

struct Role {
  RoleKind kind = RoleKind::kWindow;
  std::string report_path;                    // kCheckPc
  bool repair = false;                        // kCheckPc: "--repair" anywhere
  bool update = false;                        // kEnableKeyboard: "--update" anywhere
  std::optional<std::string> updates_folder;  // kInstallUpdate: after "--from"
  bool after_update = false;                  // kUpdater: "--after-update" anywhere

  bool operator==(const Role&) const = default;
};

// `args` is the whole command line, the program path first (the first test
// looks at it too).
Role choose_role(std::span<const std::string> args);

std::string_view role_name(RoleKind kind);

// Whether the settings window shows its page in a browser window: always on
// Windows, on Linux when there is a display (DISPLAY or WAYLAND_DISPLAY),
// and never with KIV_SHELL=lines, which asks for the line shell.
bool window_in_browser(const core::EnvLookup& env, bool on_windows);

// The process's exit status when a role other than the settings window
// ends: 0, except for the keyboard repair and enabling, which give 1 when
// they did not succeed.
int role_exit_status(RoleKind kind, bool succeeded);

}  // namespace kiv::app
