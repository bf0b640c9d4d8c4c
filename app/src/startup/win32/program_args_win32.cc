/*
 * Builds the argument list from the process's wide command line, ignoring the count and array
 * passed in, and returns an empty list when Windows cannot split it.
 */
#include <windows.h>
#include <shellapi.h>

#include "core/src/base/win32/wide.h"
#include "app/src/startup/program_args.h"

namespace kiv::app {

std::vector<std::string> program_arguments(int, char**) {
  std::vector<std::string> args;
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return args;
  for (int i = 0; i < count; ++i) args.push_back(core::from_wide(wide[i]));
  LocalFree(wide);
  return args;
}

}  // namespace kiv::app
