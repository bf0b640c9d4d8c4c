#include "app/src/window/chromium_launcher.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "app/src/window/process_run.h"

namespace kiv::app {

namespace fs = std::filesystem;

fs::path browser_profile(const fs::path& data_folder) { return data_folder / "browser-profile"; }

std::string browser_program(const core::EnvLookup& env) {
  if (std::optional<std::string> program = env("KIV_BROWSER"); program && !program->empty()) return *program;
  return "chromium";
}

std::vector<std::string> chromium_args(const BrowserLaunch& launch) {
  const long width = std::lround(launch.window.width);
  const long height = std::lround(launch.window.height);
  std::vector<std::string> args{
      launch.program,
      "--app=" + launch.address,
      "--window-size=" + std::to_string(width) + "," + std::to_string(height),
      "--user-data-dir=" + launch.profile.string(),
      // The window's own profile talks to nobody but the page.
      "--no-first-run",
      "--no-default-browser-check",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--disable-features=Translate",
      "--class=kiv",
  };
  // Chromium's sandbox refuses to run as root; without it the browser would
  // also put a warning bar over the window.
  if (launch.as_root) {
    args.push_back("--no-sandbox");
    args.push_back("--test-type");
  }
  return args;
}

std::string forwarding_page(const std::string& launch_address) {
  return "<!doctype html><meta charset=\"utf-8\"><meta http-equiv=\"refresh\" content=\"0;url=" + launch_address +
         "\"><title>Kiv</title>\n";
}

core::Result<fs::path> write_forwarding_page(const fs::path& folder, const std::string& launch_address) {
  const fs::path path = folder / ("kiv-window-" + std::to_string(::getpid()) + ".html");
  ::unlink(path.c_str());
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return core::Error::io(path.string() + ": " + std::strerror(errno));
  const std::string text = forwarding_page(launch_address);
  size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      return core::Error::io(path.string() + ": " + std::strerror(errno));
    }
    written += static_cast<size_t>(n);
  }
  ::close(fd);
  return path;
}

core::Result<pid_t> start_browser(const BrowserLaunch& launch, std::function<void(int)> on_exit) {
  std::error_code ec;
  fs::create_directories(launch.profile, ec);
  core::Result<pid_t> started = start_watched(chromium_args(launch), {}, std::move(on_exit));
  if (!started) {
    return core::Error::io("Kiv shows its window in Chromium, and " + launch.program +
                           " couldn't be started. Install the chromium package, or name the browser in KIV_BROWSER.");
  }
  return started;
}

void stop_browser(pid_t browser) {
  if (browser > 0) ::kill(-browser, SIGTERM);
}

}  // namespace kiv::app
