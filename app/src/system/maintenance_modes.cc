/*
 * Turns the outcome of each maintenance job into an exit status, leaving the work itself to the
 * check and setup functions.
 */
#include "app/src/system/maintenance_modes.h"

#include <fstream>

#include "app/src/system/keyboard_setup.h"
#include "app/src/system/pc_check.h"

namespace kiv::app {

int run_check_pc_mode(SystemAccess& system, const std::filesystem::path& report, bool repair) {
  const std::vector<Check> checks = repair ? repair_pc(system) : check_pc(system);
  const std::string text = pc_report_text(system, checks);
  // Binary mode keeps the line feeds unchanged, and an earlier report is replaced.
  std::ofstream out(report, std::ios::binary | std::ios::trunc);
  out << text;
  return 0;
}

int run_repair_keyboard_mode(SystemAccess& system) { return repair_keyboard_registration(system) ? 0 : 1; }

int run_enable_keyboard_mode(SystemAccess& system, bool update) { return add_keyboard(system, update) ? 0 : 1; }

}  // namespace kiv::app
