// The one-shot modes of `kiv` that do installation work, each on the main
// thread alone, ending with the exit status the program ends with:
//   "--check-pc" FILE ["--repair"]   the report written to FILE; always 0
//   "--repair-keyboard"              0 when the registration succeeded
//   "--enable-keyboard" ["--update"] 0 when the keyboard is in the list
#pragma once

#include <filesystem>

#include "app/src/system/system_access.h"

namespace kiv::app {

// A report file that cannot be written is ignored.
int run_check_pc_mode(SystemAccess& system, const std::filesystem::path& report, bool repair);
int run_repair_keyboard_mode(SystemAccess& system);
int run_enable_keyboard_mode(SystemAccess& system, bool update);

}  // namespace kiv::app
