// The browser window's platform on Linux: Chromium or KIV_BROWSER in the browser's own process group, X11 for the work area
// and for raising its windows.
#include <signal.h>
#include <unistd.h>


#include "app/src/window/browser_platform.h"
#include "app/src/window/chromium_launcher.h"
#include "app/src/window/process_run.h"
#include "app/src/window/x11_desktop.h"

namespace kiv::app {

BrowserChoice find_browser(const core::EnvLookup& env) {
  // A KIV_BROWSER that is set but empty counts as not given, so a failed start is then not blamed
  // on the variable (start_failure in browser_window.cc).
  const std::optional<std::string> named = env("KIV_BROWSER");
  const bool given = named && !named->empty();
  return {given ? BrowserChoice::Kind::kNamed : BrowserChoice::Kind::kDefault, browser_program(env), true};
}

BrowserLaunch launch_for(const BrowserChoice& choice) {
  BrowserLaunch launch;
  launch.program = choice.program;
  launch.app_mode = choice.app_mode;
  launch.window_class = "kiv";
  launch.as_root = ::geteuid() == 0;
  return launch;
}

std::string_view browser_advice() { return "Install the chromium package, or name the browser in KIV_BROWSER."; }

std::optional<WorkArea> work_area_under_pointer() { return x11_work_area_under_pointer(); }

// With false, a stored "system" theme opens in the light colours.
bool system_prefers_dark() { return false; }

core::Result<core::ProcessId> start_browser(const std::vector<std::string>& argv, std::function<void(int)> on_exit) {
  core::Result<pid_t> pid = start_watched(argv, {}, std::move(on_exit));
  if (!pid) return pid.take_error();
  // The pid of the started process doubles as the id of its process group, which stop_browser
  // relies on.
  return core::ProcessId{*pid};
}

bool raise_browser(core::ProcessId browser) { return raise_x11_windows(static_cast<pid_t>(browser)); }

void stop_browser(core::ProcessId browser) {
  // A negative pid signals the whole group, so the browser's helper processes get SIGTERM too. The
  // guard matters because the shared pid is 0 until a start has succeeded, and kill(0) would
  // signal Kiv's own group.
  if (browser > 0) ::kill(-static_cast<pid_t>(browser), SIGTERM);
}

}  // namespace kiv::app
