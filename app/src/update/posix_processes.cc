/*
 * Walks the numbered folders under the process directory and writes a CSV line like tasklist's for
 * those named exactly "kiv", so one line counter serves both systems.
 */
#include "app/src/update/posix_processes.h"

#include <fstream>

namespace kiv::app {

namespace fs = std::filesystem;

std::optional<std::string> ProcProcessList::kiv_processes() {
  std::error_code ec;
  fs::directory_iterator it(proc_, ec);
  if (ec) return std::nullopt;
  std::string listing;
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const fs::directory_entry& entry = *it;
    const std::string pid = entry.path().filename().string();
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream comm(entry.path() / "comm");
    std::string name;
    // A process that ended since its folder was listed has no comm to open and is passed over.
    if (!std::getline(comm, name) || name != "kiv") continue;
    listing += "\"kiv.exe\",\"" + pid + "\"\n";
  }
  return listing;
}

}  // namespace kiv::app
