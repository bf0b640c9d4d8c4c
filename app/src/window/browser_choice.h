// Which browser shows the companion window on Windows, decided from what
// the platform gathers (win32/browser_platform_win32.cc), so that every
// rule is tested as a table:
//   1. KIV_BROWSER, when set, names the program (taken as it is);
//   2. else Microsoft Edge: the App Paths entry of msedge.exe (the user's,
//      then the machine's; its value may be quoted and may name
//      %VARIABLES%), then the standard install folders under
//      ProgramFiles(x86), ProgramFiles and LOCALAPPDATA; the first that is
//      a file;
//   3. else the user's default browser (the program of the https handler):
//      in app mode when it is of the Chromium family, else given the
//      address alone;
//   4. else none.
// Windows paths are UTF-8 texts here, joined with backslashes, so that the
// rules are the same on every platform. Pure; any thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/src/registry/registry.h"
#include "core/src/platform/user_folder.h"

namespace kiv::app {

struct BrowserSearch {
  core::EnvLookup env;
  // The App Paths values of msedge.exe, the user's first, then the
  // machine's; either may be missing.
  std::vector<std::string> app_paths;
  std::function<bool(const std::string& path)> is_file;
  // The program that opens https addresses, when there is one.
  std::optional<std::string> default_browser;
};

struct BrowserChoice {
  enum class Kind { kNamed, kEdge, kDefault, kNone };
  Kind kind = Kind::kNone;
  std::string program;
  bool app_mode = false;  // takes Chromium's app-mode command line
  bool operator==(const BrowserChoice&) const = default;
};

BrowserChoice choose_windows_browser(const BrowserSearch& search);

// The App Paths values of msedge.exe in `registry`: the user's, then the
// machine's in its 64-bit and its 32-bit view.
std::vector<std::string> edge_app_paths(const Registry& registry);

// `text` with each %NAME% that `env` knows replaced by its value; unknown
// names and a lone "%" stay as they are.
std::string expand_variables(std::string_view text, const core::EnvLookup& env);

// Whether a browser program (a path or a bare name) is one of the Chromium
// family, which take the app-mode command line: by its file name, in any
// letter case.
bool chromium_family(std::string_view program);

}  // namespace kiv::app
