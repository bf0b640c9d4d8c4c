/*
 * Maps the command line to a role by testing flags in a fixed order: the first test that matches
 * wins, wherever its flag stands among the arguments. The other functions turn a role into its
 * name and exit status, and choose the window's shell from the environment.
 */
#include "app/src/startup/roles.h"

#include <algorithm>

namespace kiv::app {

namespace {

bool has(std::span<const std::string> args, std::string_view flag) {
  return std::find(args.begin(), args.end(), flag) != args.end();
}

// The argument after the first `flag`, or none when the flag is absent or
// last.
std::optional<std::string> value_after(std::span<const std::string> args, std::string_view flag) {
  // For "--from", "/tmp/u" this gives "/tmp/u". The end test comes first, so it + 1 is never
  // formed from the end.
  auto it = std::find(args.begin(), args.end(), flag);
  if (it == args.end() || it + 1 == args.end()) return std::nullopt;
  return *(it + 1);
}

}  // namespace

Role choose_role(std::span<const std::string> args) {
  Role role;
  if (has(args, "--report")) {
    role.kind = RoleKind::kReport;
    return role;
  }
  if (args.empty()) return role;
  // Without a value after it, --check-pc is passed over and the later flags are still tried.
  if (std::optional<std::string> path = value_after(args, "--check-pc")) {
    role.kind = RoleKind::kCheckPc;
    role.report_path = std::move(*path);
    role.repair = has(args, "--repair");
    return role;
  }
  if (has(args, "--repair-keyboard")) {
    role.kind = RoleKind::kRepairKeyboard;
    return role;
  }
  if (has(args, "--enable-keyboard")) {
    role.kind = RoleKind::kEnableKeyboard;
    role.update = has(args, "--update");
    return role;
  }
  if (has(args, "--install-update")) {
    role.kind = RoleKind::kInstallUpdate;
    role.updates_folder = value_after(args, "--from");
    return role;
  }
  if (has(args, "--updater")) {
    role.kind = RoleKind::kUpdater;
    role.after_update = has(args, "--after-update");
    return role;
  }
  return role;
}

std::string_view role_name(RoleKind kind) {
  switch (kind) {
    case RoleKind::kReport: return "--report";
    case RoleKind::kCheckPc: return "--check-pc";
    case RoleKind::kRepairKeyboard: return "--repair-keyboard";
    case RoleKind::kEnableKeyboard: return "--enable-keyboard";
    case RoleKind::kInstallUpdate: return "--install-update";
    case RoleKind::kUpdater: return "--updater";
    case RoleKind::kWindow: return "the settings window";
  }
  // Reached only by a value outside the listed kinds.
  return "";
}

// Only the two keyboard roles report failure: a failed kRepairKeyboard gives 1, a failed kCheckPc
// still 0.
int role_exit_status(RoleKind kind, bool succeeded) {
  const bool keyboard = kind == RoleKind::kRepairKeyboard || kind == RoleKind::kEnableKeyboard;
  return keyboard && !succeeded ? 1 : 0;
}

bool window_in_browser(const core::EnvLookup& env, bool on_windows) {
  // "lines" wins on every platform, even with a display. Otherwise a non-Windows system needs a
  // non-empty DISPLAY or WAYLAND_DISPLAY; one set to nothing counts as unset.
  if (env("KIV_SHELL").value_or("") == "lines") return false;
  if (on_windows) return true;
  return !env("DISPLAY").value_or("").empty() || !env("WAYLAND_DISPLAY").value_or("").empty();
}

}  // namespace kiv::app
