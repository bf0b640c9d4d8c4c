// The text a person reads when a file operation fails: the system's
// message, then " (os error N)" with the system's error code.
#pragma once

#include <string>

#include "core/src/base/result.h"

namespace kiv::app {

std::string os_error_text(int code);

// The same for a failure of the engine's file helpers (replace_file,
// set_aside), whose messages end with the system's message for the code.
// Until their errors carry the code itself it is found again from that
// message; a failure that came from no system call keeps its own text.
std::string io_error_text(const core::Error& error);

}  // namespace kiv::app
