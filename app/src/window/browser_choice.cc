/*
 * Picks one program from registry texts, environment variables and a file check, all reached
 * through what the caller passes in. edge_app_paths reads the texts; choose_windows_browser
 * expands and unquotes such texts, appends paths built from the environment and takes the first
 * that is a file. The order in which candidates are gathered is therefore their rank. Nothing is
 * kept between calls.
 */
#include "app/src/window/browser_choice.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/src/base/utf.h"

namespace kiv::app {

namespace {

std::string unquoted(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  // Blanks went first, so quotes with spaces around them are still found at both ends. The size
  // check keeps a lone quote, both first and last character, from passing as a pair.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  return std::string(text);
}

constexpr std::string_view kEdgeAppPath = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\msedge.exe";

}  // namespace

std::vector<std::string> edge_app_paths(const Registry& registry) {
  std::vector<std::string> out;
  // The order here is the order of the result; a place without a value adds nothing.
  const std::pair<Hive, RegistryView> places[] = {{Hive::kCurrentUser, RegistryView::kNone},
                                                  {Hive::kLocalMachine, RegistryView::k64},
                                                  {Hive::kLocalMachine, RegistryView::k32}};
  for (const auto& [hive, view] : places) {
    if (std::optional<std::string> value = read_registry_text(registry, hive, kEdgeAppPath, "", view)) {
      out.push_back(std::move(*value));
    }
  }
  return out;
}

std::string expand_variables(std::string_view text, const core::EnvLookup& env) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const size_t open = text.find('%', i);
    // Without an opening "%", open + 1 would wrap round to 0 and search from the start, so npos is
    // passed on and ends the loop.
    const size_t close = open == std::string_view::npos ? open : text.find('%', open + 1);
    if (close == std::string_view::npos) break;
    out.append(text.substr(i, open - i));
    const std::string_view name = text.substr(open + 1, close - open - 1);
    std::optional<std::string> value = name.empty() ? std::nullopt : env(name);
    if (value) {
      out += *value;
      // The scan resumes after the closing "%", so a "%" inside the value is not expanded again.
      i = close + 1;
    } else {
      // Not a variable: the "%" stays, and the second may open one.
      out += '%';
      i = open + 1;
    }
  }
  out.append(text.substr(i));
  return out;
}

bool chromium_family(std::string_view program) {
  const size_t slash = program.find_last_of("\\/");
  const std::string name = core::ascii_lowercase(slash == std::string_view::npos ? program : program.substr(slash + 1));
  static constexpr std::array<std::string_view, 5> kNames = {"msedge.exe", "chrome.exe", "chromium.exe",
                                                             "brave.exe", "vivaldi.exe"};
  return std::find(kNames.begin(), kNames.end(), name) != kNames.end();
}

BrowserChoice choose_windows_browser(const BrowserSearch& search) {
  using Kind = BrowserChoice::Kind;
  if (std::optional<std::string> named = search.env("KIV_BROWSER"); named && !named->empty()) {
    return {Kind::kNamed, *named, true};
  }
  std::vector<std::string> candidates;
  for (const std::string& value : search.app_paths) {
    // Expanding comes first, so blanks or quotes that a variable's value brings to the ends are
    // stripped too.
    std::string path = unquoted(expand_variables(value, search.env));
    if (!path.empty()) candidates.push_back(std::move(path));
  }
  for (const char* folder : {"ProgramFiles(x86)", "ProgramFiles", "LOCALAPPDATA"}) {
    if (std::optional<std::string> base = search.env(folder); base && !base->empty()) {
      std::string root = *base;
      // "D:\" becomes "D:", so that the joined path has one backslash there.
      if (root.back() == '\\') root.pop_back();
      candidates.push_back(root + "\\Microsoft\\Edge\\Application\\msedge.exe");
    }
  }
  for (const std::string& path : candidates) {
    if (search.is_file(path)) return {Kind::kEdge, path, true};
  }
  if (search.default_browser && !search.default_browser->empty()) {
    // Unlike an App Paths value, this one is neither expanded nor checked with is_file.
    const std::string program = unquoted(*search.default_browser);
    return {Kind::kDefault, program, chromium_family(program)};
  }
  return {};
}

}  // namespace kiv::app
