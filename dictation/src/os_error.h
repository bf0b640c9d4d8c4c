// The display text of an operating-system failure as the user sees it: the
// system's message, then " (os error N)" with the code in decimal, for
// example "No such file or directory (os error 2)".
#pragma once

#include <string>
#include <system_error>

namespace kiv::dictation {

inline std::string os_error_text(const std::error_code& ec) {
  return ec.message() + " (os error " + std::to_string(ec.value()) + ")";
}

// `code` is an errno value on Linux.
inline std::string os_error_text(int code) {
  return os_error_text(std::error_code(code, std::system_category()));
}

}  // namespace kiv::dictation
