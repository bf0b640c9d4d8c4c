#include "app/src/window/chromium_launcher.h"

#include <cmath>

#include "core/src/base/file_io.h"
#include "core/src/base/percent.h"

namespace kiv::app {

namespace fs = std::filesystem;

fs::path browser_profile(const fs::path& data_folder) { return data_folder / "browser-profile"; }

std::string browser_program(const core::EnvLookup& env) {
  if (std::optional<std::string> program = env("KIV_BROWSER"); program && !program->empty()) return *program;
  return "chromium";
}

std::vector<std::string> browser_args(const BrowserLaunch& launch) {
  if (!launch.app_mode) return {launch.program, launch.address};
  const WindowBounds size = launch.bounds.value_or(
      WindowBounds{0, 0, std::lround(launch.window.width), std::lround(launch.window.height)});
  std::vector<std::string> args{
      launch.program,
      "--app=" + launch.address,
      "--window-size=" + std::to_string(size.width) + "," + std::to_string(size.height),
  };
  if (launch.bounds) {
    args.push_back("--window-position=" + std::to_string(launch.bounds->x) + "," + std::to_string(launch.bounds->y));
  }
  args.insert(args.end(), {
                              "--user-data-dir=" + core::path_to_utf8(launch.profile),
                              // The window's own profile talks to nobody but the page.
                              "--no-first-run",
                              "--no-default-browser-check",
                              "--disable-background-networking",
                              "--disable-component-update",
                              "--disable-sync",
                              "--disable-features=Translate",
                          });
  if (launch.window_class) args.push_back("--class=" + *launch.window_class);
  // Chromium's sandbox refuses to run as root; without it the browser would
  // also put a warning bar over the window.
  if (launch.as_root) {
    args.push_back("--no-sandbox");
    args.push_back("--test-type");
  }
  return args;
}

std::string forwarding_page(const std::string& launch_address, const WindowSettings& window) {
  // In the dark theme the browser's own scheme is dark too, so that nothing
  // of the page paints light.
  const bool dark = shown_theme(window.theme, window.system_dark) == "dark";
  return "<!doctype html><html style=\"background:" + css_hex(shown_background(window)) +
         (dark ? ";color-scheme:dark" : "") +
         "\"><meta charset=\"utf-8\"><meta http-equiv=\"refresh\" content=\"0;url=" + launch_address +
         "\"><title>Kiv</title></html>\n";
}

std::string file_address(std::string_view path) {
  std::string forward(path);
  for (char& c : forward) {
    if (c == '\\') c = '/';
  }
  // "C:/..." is a drive; "/..." a POSIX path.
  const std::string prefix = forward.starts_with('/') ? "file://" : "file:///";
  return prefix + core::percent_encode(forward, "/:");
}

}  // namespace kiv::app
