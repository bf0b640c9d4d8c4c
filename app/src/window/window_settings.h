// The companion window as the program describes it to its shell: the one
// window and its settings, and the package the shell reports for its own
// name and version queries. Plain values, fixed at build time; a shell
// applies the settings it has a counterpart for (the browser window, for
// one, can ask the browser only for the size and the place).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kiv::app {

struct Rgba {
  uint8_t red = 0, green = 0, blue = 0, alpha = 255;
  bool operator==(const Rgba&) const = default;
};

// "#RRGGBB" of an opaque colour.
std::string css_hex(Rgba colour);

// The window colour of the page's dark theme (its --window token); the
// light one is the settings' background.
inline constexpr Rgba kDarkWindowColour{32, 32, 32, 255};  // #202020

struct WindowSettings {
  std::string label = "main";
  bool create_at_start = true;
  std::string url = "index.html";  // served from the asset table
  std::string title = "Kiv";
  double width = 1080, height = 720;  // inner size, logical pixels
  double min_width = 900, min_height = 620;
  bool centered = true;
  bool resizable = true, maximizable = true, minimizable = true, closable = true;
  bool fullscreen = false, maximized = false;
  bool visible = true, focus = true, decorations = true, transparent = false, shadow = true;
  bool always_on_top = false, always_on_bottom = false, visible_on_all_workspaces = false;
  bool skip_taskbar = false, content_protected = false;
  std::optional<std::string> theme;  // follows the system until the page sets one
  // Whether the system's colour scheme was dark when the window opened: the
  // theme a window that follows the system shows first.
  bool system_dark = false;
  Rgba background{245, 244, 240, 255};  // #F5F4F0, in the light theme
  bool drag_drop = true;
  bool zoom_hotkeys = false;
  bool incognito = false;
  bool autofill = true;
};

struct PackageInfo {
  std::string name = "Kiv";
  std::string version;  // the program's own version, "0.1.9"
  std::string authors = "Quorlen";
  std::string description =
      "The Kiv window for Windows and Linux: settings, history, insights, fonts and dictionary";
  std::string short_name = "kiv";
};

// "light" or "dark": `theme` when the page asked for one, else the
// system's scheme.
std::string_view shown_theme(const std::optional<std::string>& theme, bool system_dark);

// What the window shows before its page has drawn: the background in the
// light theme, the dark theme's window colour in the dark one.
Rgba shown_background(const WindowSettings& window);

// The default window icon as RGBA rows, top row first.
struct WindowIcon {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

}  // namespace kiv::app
