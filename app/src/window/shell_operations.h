// The window shell's own operations that the page calls (POST
// /shell/<operation>): each is checked against the page permissions first,
// and a refused one runs nothing. The admitted ones this shell provides:
//   window.set_theme {theme: "light" | "dark" | null}   window.theme
//   window.title   app.name   app.version   app.identifier
//   dialog.message {title, message, kind, okLabel, cancelLabel} -> bool
//   dialog.save / dialog.open {title, defaultPath, filters} -> path | null
//     (the path a save dialog returned is kept for the one save it was
//     asked for: see take_save_target)
//   notification.is_permission_granted -> bool
//   notification.request_permission -> "granted" | "denied"
//   notification.notify {title, body}
//   opener.open_url {url}, within the address scope
// Any other admitted operation answers that this window can't do it.
//
// Threads: the serving threads call run() at once; the theme is kept under
// a lock. Owned by the bridge; the desktop outlives it.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "app/src/shell/command_call.h"
#include "app/src/window/page_permissions.h"
#include "app/src/window/shell_seams.h"
#include "app/src/window/window_settings.h"

namespace kiv::app {

struct ShellDesktop {
  Dialogs* dialogs = nullptr;
  Notifier* notifier = nullptr;
  Opener* opener = nullptr;
};

struct ShellAnswer {
  bool refused = false;  // the permissions refused it: nothing ran
  Answer answer;
};

class ShellOperations {
 public:
  ShellOperations(const PagePermissions& permissions, const WindowSettings& window, PackageInfo package,
                  std::string identifier, ShellDesktop desktop);

  // Called with each theme the page sets (none: follow the system).
  std::function<void(const std::optional<std::string>&)> on_theme;

  ShellAnswer run(std::string_view operation, std::string_view args_json, const ShellCaller& caller);

  // The theme the page set last; none while the window follows the system.
  std::optional<std::string> theme();
  // "light" or "dark": the theme the window shows now.
  std::string_view shown_theme();

  // True when `path` is the path the last save dialog returned, which is
  // then spent: a page may write a file only where the person chose, and
  // only once for each choice. A cancelled dialog leaves nothing to spend.
  bool take_save_target(std::string_view path);

 private:
  Answer perform(std::string_view operation, const core::json::Value& args);

  const PagePermissions& permissions_;
  const std::string title_;
  const PackageInfo package_;
  const std::string identifier_;
  const ShellDesktop desktop_;
  const bool system_dark_;
  std::mutex mutex_;
  std::optional<std::string> theme_;        // under mutex_
  std::optional<std::string> save_target_;  // under mutex_
};

}  // namespace kiv::app
