// The tools' platform facts on Windows: ".exe" programs below the system's
// own Windows folder, and a start failure told by the program's name.
#include <windows.h>

#include <string>

#include "app/src/system/system_tools.h"

namespace kiv::app {

namespace fs = std::filesystem;

core::Error tool_start_error(const fs::path& program, const core::StartFailure& failure) {
  return core::Error::io("Couldn't start " + program.filename().string() + " (os error " +
                         std::to_string(failure.code) + ")");
}

std::string_view program_suffix() { return ".exe"; }

std::optional<fs::path> windows_folder(const core::EnvLookup&) {
  // The system's own answer, not the SystemRoot variable, which the caller's
  // environment could change before an elevated start.
  wchar_t buffer[MAX_PATH + 1];
  const UINT length = GetSystemWindowsDirectoryW(buffer, MAX_PATH + 1);
  if (length == 0 || length > MAX_PATH) return std::nullopt;
  return fs::path(std::wstring(buffer, length));
}

}  // namespace kiv::app
