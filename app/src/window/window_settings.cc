#include "app/src/window/window_settings.h"

#include <cstdio>

namespace kiv::app {

std::string css_hex(Rgba colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", colour.red, colour.green, colour.blue);
  return text;
}

}  // namespace kiv::app
