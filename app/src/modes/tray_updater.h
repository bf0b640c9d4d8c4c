// The tray updater: a notification-area icon whose menu checks for updates,
// opens the settings window and installs a staged update; an update check
// every hour and an announcement poll every 30 seconds, each on a worker
// thread of its own, at most one of each kind at a time; balloons for a
// new release (once per version and kind) and for announcements (once per
// id).
//
// Every decision of the hidden window's procedure lives here: the platform
// translates its messages into TrayMessage and performs what TrayHost is
// asked. handle() runs on the loop's thread (the main thread), as do all
// icon changes, menus and boxes; the workers touch only TrayState and hand
// their results over with MessageLoop::post. An install request blocks the
// loop's thread for up to its 120-second wait.
//
// Owned by the role's composition root and alive until the process ends:
// the workers are detached and never joined.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/src/announce/broadcast_feed.h"
#include "app/src/modes/tray_host.h"
#include "app/src/modes/tray_state.h"
#include "app/src/update/install_request.h"
#include "app/src/update/process_list.h"
#include "app/src/update/updater.h"

namespace kiv::app {

inline constexpr std::string_view kUpdatesCaption = "Kiv updates";
inline constexpr std::string_view kPlainTip = "Kiv Keyboard";
inline constexpr std::string_view kCheckItem = "Check for updates";
inline constexpr std::string_view kCheckingItem = "Checking for updates\u2026";
inline constexpr std::string_view kOpenItem = "Open Kiv";
inline constexpr int kRestartCommand = 1;
inline constexpr int kOpenCommand = 2;
inline constexpr int kCheckCommand = 3;

// "You’re using the latest Kiv (0.1.9)."
std::string latest_version_text();
// "Restart to update (Kiv 0.2.0)"
std::string restart_item_text(std::string_view version);

struct TrayUpdaterParts {
  TrayHost& host;
  MessageLoop& loop;
  WorkerStarter& workers;
  Updater& updater;
  InstallRequester& installs;
  ProcessList& processes;
  BroadcastFeed& broadcasts;
  // Starts the settings window; a failure is ignored.
  std::function<void()> open_main_app;
  // Ends the process at once with the status (the end of the logon).
  std::function<void(int)> end_process;
};

class TrayUpdater {
 public:
  explicit TrayUpdater(TrayUpdaterParts parts) : parts_(std::move(parts)) {}
  TrayUpdater(const TrayUpdater&) = delete;
  TrayUpdater& operator=(const TrayUpdater&) = delete;

  // start(), the loop until it quits, finish().
  void run();

  // Adds the icon, starts the first check and poll, sets the two timers.
  void start();
  // One message of the hidden window.
  void handle(const TrayMessage& message);
  // Removes the icon once the loop has ended.
  void finish();

  // Start the worker unless one of its kind runs; return at once.
  void start_update_check(bool manual);
  void start_broadcast_fetch();

  TrayState& state() { return state_; }
  // "Kiv Keyboard — Kiv {version} is ready" with a staged update, else
  // "Kiv Keyboard".
  std::string tooltip() const;
  // The menu as it would be shown now.
  std::vector<MenuItem> menu_items();

 private:
  void update_check_thread(bool manual);
  void broadcast_thread();
  void on_icon(uint32_t event);
  void show_menu();
  void on_update_checked(bool manual);
  void on_announcement();
  // request_update_install with whether the settings window runs; quits
  // the loop on success, else gives the text.
  std::optional<std::string> install();
  void remove_icon_if_set();

  TrayUpdaterParts parts_;
  TrayState state_;
};

}  // namespace kiv::app
