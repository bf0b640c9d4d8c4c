#include "app/src/state/io_error_text.h"

#include <cstring>
#include <string_view>

namespace kiv::app {

std::string os_error_text(int code) {
  return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

std::string io_error_text(const core::Error& error) {
  const std::string_view message = error.detail;
  // Error numbers are small: 512 is far past the last one of any system.
  for (int code = 1; code < 512; ++code) {
    const std::string_view text = std::strerror(code);
    if (message.size() > text.size() + 2 && message.ends_with(text) &&
        message.substr(message.size() - text.size() - 2, 2) == ": ") {
      return os_error_text(code);
    }
  }
  return error.detail;
}

}  // namespace kiv::app
