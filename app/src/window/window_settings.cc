#include "app/src/window/window_settings.h"

#include <cstdio>

namespace kiv::app {

std::string css_hex(Rgba colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", colour.red, colour.green, colour.blue);
  return text;
}

std::string_view shown_theme(const std::optional<std::string>& theme, bool system_dark) {
  // Literals, so that the answer never points into a caller's temporary.
  if (theme == "dark") return "dark";
  if (theme == "light") return "light";
  return system_dark ? "dark" : "light";
}

Rgba shown_background(const WindowSettings& window) {
  return shown_theme(window.theme, window.system_dark) == "dark" ? kDarkWindowColour : window.background;
}

}  // namespace kiv::app
