/*
 * Opens the settings window by starting the loopback bridge, writing a private page that forwards
 * to its launch address, and starting a browser on that page. The bridge's callbacks, the exit
 * watch and the returned shell share one Browser record through a shared_ptr, as they run on
 * different threads. In app mode the end of the browser's process ends the bridge's loop;
 * otherwise a polling thread ends it once the page has stopped listening. The bridge has to start
 * before the page is written, and the page has to exist before the browser starts.
 */
#include "app/src/window/browser_window.h"

#include <atomic>
#include <cstdio>
#include <thread>

#include "app/src/shell/runtime_folder.h"
#include "app/src/state/stored_settings.h"
#include "app/src/window/browser_platform.h"
#include "app/src/window/chromium_launcher.h"
#include "core/src/base/file_io.h"
#include "core/src/base/os.h"
#include "core/src/platform/file_store.h"

namespace kiv::app {

namespace {

namespace fs = std::filesystem;

// What the browser's watcher thread and the shell share; alive until the
// process ends.
struct Browser {
  // Stays 0 until start_browser has returned, so it can lag behind `running`.
  std::atomic<core::ProcessId> pid{0};
  // Stays false for the user's own browser, which Kiv therefore neither raises nor closes.
  std::atomic<bool> running{false};  // a process of the window's runs
  std::atomic<bool> shown{false};    // the browser has opened the page
  fs::path forwarding_page;
};

// Passes each call on to the bridge; what it adds is closing the browser once the bridge's loop
// has ended.
class BrowserWindowShell final : public HostShell {
 public:
  BrowserWindowShell(std::unique_ptr<BridgeShell> bridge, std::shared_ptr<Browser> browser)
      : bridge_(std::move(bridge)), browser_(std::move(browser)) {}

  int run(const Deliver& deliver, const std::function<void()>& on_ready) override {
    const int status = bridge_->run(deliver, on_ready);
    // When the loop ended because the browser did, `running` is already false and no signal goes
    // to a pid that may since belong to another process.
    if (browser_->running) stop_browser(browser_->pid);
    return status;
  }
  void post(std::function<void()> work) override { bridge_->post(std::move(work)); }
  void emit(std::string_view name, std::string_view payload) override { bridge_->emit(name, payload); }
  bool raise_main_window() override { return bridge_->raise_main_window(); }
  std::optional<fs::path> resource_folder() override { return bridge_->resource_folder(); }
  core::Status open_with_default_handler(std::string_view address) override {
    return bridge_->open_with_default_handler(address);
  }
  std::optional<fs::path> downloads_folder() override { return bridge_->downloads_folder(); }
  void exit(int code) override { bridge_->exit(code); }

 private:
  std::unique_ptr<BridgeShell> bridge_;
  std::shared_ptr<Browser> browser_;
};

// Builds one message from how the browser was chosen, the system's reason and the platform's
// advice. For the default "chromium" on Linux it reads "Kiv shows its window in chromium, which
// couldn't be started: <detail>. Install the chromium package, ...".
std::string start_failure(const BrowserChoice& choice, const core::Error& why) {
  std::string text;
  switch (choice.kind) {
    case BrowserChoice::Kind::kNamed: text = "Kiv couldn't start " + choice.program + ", the browser KIV_BROWSER names"; break;
    case BrowserChoice::Kind::kEdge: text = "Kiv couldn't start Microsoft Edge (" + choice.program + ")"; break;
    default: text = "Kiv shows its window in " + choice.program + ", which couldn't be started"; break;
  }
  return text + ": " + why.detail + ". " + std::string(browser_advice());
}

// Ends the window once its page has gone from the user's own browser.
void watch_page(BridgeShell* shell) {
  // Looks once a second on a detached thread, so it holds a bare pointer to a bridge that has to
  // outlive it. Counting starts here: a browser that never opens the page ends Kiv after about a
  // minute.
  std::thread([shell] {
    PageLife life(PageLife::Clock::now());
    while (!life.gone(shell->open_event_streams(), PageLife::Clock::now())) {
      std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    shell->end();
  }).detach();
}

}  // namespace

bool PageLife::gone(size_t open_streams, Clock::time_point now) {
  // Updated before the comparison, so a look that finds a stream gives a difference of zero and
  // answers false however long ago the previous look was. Last seen at 50 s, the page still counts
  // as there at 109 s and as gone at 110 s.
  if (open_streams > 0) last_seen_ = now;
  return now - last_seen_ >= kGone;
}

WindowSettings window_in_stored_theme(WindowSettings base, const fs::path& data_folder, bool system_dark) {
  const core::Settings settings = read_settings_file(*core::posix_file_store(), data_folder);
  // Cleared first, so that "system" leaves no theme and system_dark decides; a theme already in
  // `base` would otherwise win.
  base.theme = std::nullopt;
  if (settings.app_theme == "light" || settings.app_theme == "dark") base.theme = settings.app_theme;
  base.system_dark = system_dark;
  return base;
}

core::Result<std::unique_ptr<HostShell>> open_browser_window(BridgeConfig config, const BrowserWindowPlace& place) {
  // The folder and the browser are looked for before the bridge starts, so these failures leave
  // nothing running.
  core::Result<fs::path> folder = runtime_folder(place.env);
  if (!folder) return folder.take_error();
  const BrowserChoice choice = find_browser(place.env);
  if (choice.kind == BrowserChoice::Kind::kNone) {
    return core::Error::missing("Kiv shows its window in Microsoft Edge or your default browser, and neither was found. " +
                                std::string(browser_advice()));
  }
  config.window = window_in_stored_theme(config.window, place.data_folder, system_prefers_dark());
  auto browser = std::make_shared<Browser>();
  // The window can only be shown again while the browser runs; a window
  // manager that lets no program raise another's window leaves it where it
  // is.
  config.raise = [browser] {
    // False means there is no window to show again. Once the browser runs the answer is true even
    // if raising found no window.
    if (!browser->running) return false;
    (void)raise_browser(browser->pid);
    return true;
  };
  // The forwarding page has done its work once the key is spent.
  config.launched = [browser] {
    // Tells the exit watch that a later exit is an ordinary close and needs no message on stderr.
    browser->shown = true;
    std::error_code ignored;
    fs::remove(browser->forwarding_page, ignored);
  };
  // Copied because `config` is moved into the bridge on the next line, while the page and the
  // launch still need the window's settings.
  const WindowSettings window = config.window;
  core::Result<std::unique_ptr<BridgeShell>> bridge = BridgeShell::start(std::move(config));
  if (!bridge) return bridge.take_error();

  // The process id in the name keeps two running copies of Kiv from writing the same page.
  core::Result<fs::path> page =
      write_private_file(*folder, "kiv-window-" + std::to_string(core::os::process_id()) + ".html",
                         forwarding_page((*bridge)->launch_address(), window));
  if (!page) return page.take_error();
  // Set before the browser starts: the launched callback reads this path without a lock, and it
  // can run as soon as the browser opens the page.
  browser->forwarding_page = *page;

  BrowserLaunch launch = launch_for(choice);
  launch.profile = browser_profile(place.data_folder);
  launch.address = file_address(core::path_to_utf8(*page));
  launch.window = window;
  // Without a known work area the bounds stay unset and the window is not centred here.
  if (std::optional<WorkArea> area = work_area_under_pointer()) {
    launch.bounds = centred_window(*area, window.width, window.height);
  }
  std::error_code ec;
  if (launch.app_mode) fs::create_directories(launch.profile, ec);
  BridgeShell* shell = bridge->get();
  // Set before the start, because the exit callback may run on its own thread before start_browser
  // returns; setting it afterwards could overwrite that callback's false with true.
  browser->running = launch.app_mode;
  // The bridge outlives the watcher: the composition root keeps it until
  // the process ends.
  core::Result<core::ProcessId> pid =
      start_browser(browser_args(launch), [browser, shell, program = launch.program, app = launch.app_mode](int status) {
        // A browser of the user's own may hand the page to an instance already running and exit at
        // once, so its exit says nothing about the page; watch_page decides instead.
        if (!app) return;
        browser->running = false;
        if (!browser->shown) {
          std::fprintf(stderr, "kiv: %s ended (status %d) before it showed Kiv's window.\n", program.c_str(), status);
        }
        shell->end();
      });
  if (!pid) {
    // No browser will open the page now, so the launched callback that normally removes it won't
    // run.
    fs::remove(*page, ec);
    return core::Error::io(start_failure(choice, pid.error()));
  }
  browser->pid = *pid;
  if (!launch.app_mode) watch_page(shell);
  // Moving the unique_ptr leaves the bridge at the same address, so the `shell` pointer held by
  // the watchers stays valid.
  return std::unique_ptr<HostShell>(new BrowserWindowShell(std::move(*bridge), browser));
}

}  // namespace kiv::app
