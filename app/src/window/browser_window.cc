#include "app/src/window/browser_window.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "app/src/shell/runtime_folder.h"
#include "app/src/window/chromium_launcher.h"
#include "app/src/window/x11_desktop.h"

namespace kiv::app {

namespace {

namespace fs = std::filesystem;

// What the browser's watcher thread and the shell share; alive until the
// process ends.
struct Browser {
  std::atomic<pid_t> pid{0};
  std::atomic<bool> running{false};
  std::atomic<bool> shown{false};  // the browser has opened the page
  fs::path forwarding_page;
};

class BrowserWindowShell final : public HostShell {
 public:
  BrowserWindowShell(std::unique_ptr<BridgeShell> bridge, std::shared_ptr<Browser> browser)
      : bridge_(std::move(bridge)), browser_(std::move(browser)) {}

  int run(const Deliver& deliver, const std::function<void()>& on_ready) override {
    const int status = bridge_->run(deliver, on_ready);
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

}  // namespace

core::Result<std::unique_ptr<HostShell>> open_browser_window(BridgeConfig config, const BrowserWindowPlace& place) {
  core::Result<fs::path> runtime = runtime_folder(place.env);
  if (!runtime) return runtime.take_error();
  auto browser = std::make_shared<Browser>();
  // The window can only be shown again while the browser runs. On Wayland
  // no program may raise another's window: there it stays where it is.
  config.raise = [browser] {
    if (!browser->running) return false;
    (void)raise_x11_windows(browser->pid);
    return true;
  };
  // The forwarding page has done its work once the key is spent.
  config.launched = [browser] {
    browser->shown = true;
    std::error_code ignored;
    fs::remove(browser->forwarding_page, ignored);
  };
  const WindowSettings window = config.window;
  core::Result<std::unique_ptr<BridgeShell>> bridge = BridgeShell::start(std::move(config));
  if (!bridge) return bridge.take_error();

  core::Result<fs::path> page = write_forwarding_page(*runtime, (*bridge)->launch_address());
  if (!page) return page.take_error();
  browser->forwarding_page = *page;

  BrowserLaunch launch;
  launch.program = browser_program(place.env);
  launch.profile = browser_profile(place.data_folder);
  launch.address = "file://" + page->string();
  launch.window = window;
  launch.as_root = ::geteuid() == 0;
  BridgeShell* shell = bridge->get();
  browser->running = true;
  // The bridge outlives the watcher: the composition root keeps it until
  // the process ends.
  core::Result<pid_t> pid = start_browser(launch, [browser, shell, program = launch.program](int status) {
    browser->running = false;
    if (!browser->shown) {
      std::fprintf(stderr, "kiv: %s ended (status %d) before it showed Kiv's window.\n", program.c_str(), status);
    }
    shell->end();
  });
  if (!pid) {
    std::error_code ignored;
    fs::remove(*page, ignored);
    return pid.take_error();
  }
  browser->pid = *pid;
  return std::unique_ptr<HostShell>(new BrowserWindowShell(std::move(*bridge), browser));
}

}  // namespace kiv::app
