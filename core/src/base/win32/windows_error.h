// The text a person reads when a Windows call fails: the system's message,
// then " (os error N)" with the code in decimal, as the POSIX side writes
// an errno ("The system cannot find the file specified. (os error 2)").
#pragma once

#include <string>

namespace kiv::core {

// `code` as GetLastError() or a registry call gives it.
std::string windows_error_text(unsigned long code);

}  // namespace kiv::core
