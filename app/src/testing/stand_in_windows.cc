/*
 * Plants shell scripts in place of the system's tools and talks to them through files, since each
 * runs in a process of its own. answer() stores an output and an exit code under a key, which the
 * scripts look up at every call, so answers can change between calls. Each script also appends its
 * arguments to a log that calls() splits up again.
 */
#include "app/src/testing/stand_in_windows.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace kiv::app::testing {

namespace fs = std::filesystem;

namespace {

// Arguments are logged separated by the unit separator, one call a line.
std::string tool_script(const std::string& name, const fs::path& canned, const fs::path& log, int fallback) {
  // The name and paths land inside single quotes, so they must not contain one. The loop tries the
  // longest key first, and a `.code` file alone makes a key count as answered.
  std::ostringstream s;
  s << "#!/bin/sh\n"
    << "{ printf '%s' '" << name << "'; for a in \"$@\"; do printf '\\037%s' \"$a\"; done; printf '\\n'; } >> '"
    << log.string() << "'\n"
    << "for key in \"" << name << " $1 $2\" \"" << name << " $1\" \"" << name << "\"; do\n"
    << "  f='" << canned.string() << "'/\"$key\"\n"
    << "  if [ -f \"$f.code\" ]; then [ -f \"$f.out\" ] && cat \"$f.out\"; exit $(cat \"$f.code\"); fi\n"
    << "done\n"
    << "exit " << fallback << "\n";
  return s.str();
}

}  // namespace

// `folder` has been moved from by the time the other two paths are built, so they use folder_,
// which must stay declared before them.
StandInWindows::StandInWindows(fs::path folder)
    : folder_(std::move(folder)), canned_(folder_ / ".canned"), log_(folder_ / ".calls.log") {
  fs::create_directories(canned_);
  // `name` is what keys and the log use; it tells apart the two tools that share the file name
  // regsvr32.
  const struct {
    const char* path;
    const char* name;
  } tools[] = {
      {"System32/sc", "sc"},
      {"System32/wevtutil", "wevtutil"},
      {"System32/regsvr32", "regsvr32"},
      {"SysWOW64/regsvr32", "regsvr32-wow64"},
      {"System32/WindowsPowerShell/v1.0/powershell", "powershell"},
      {"System32/shutdown", "shutdown"},
      {"explorer", "explorer"},
  };
  for (const auto& tool : tools) {
    const fs::path path = folder_ / tool.path;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << tool_script(tool.name, canned_, log_, std::string(tool.name) == "sc" ? 1060 : 0);
    ::chmod(path.c_str(), 0755);
  }
  // Empties a log left from before. The braces matter: with parentheses this would declare a
  // variable named log_.
  std::ofstream{log_};
}

void StandInWindows::answer(const std::string& key, int exit_code, const std::string& output) {
  // The output goes first, as a new key takes effect once its `.code` file exists. The key serves
  // as a file name, so it must not contain a slash.
  std::ofstream(canned_ / (key + ".out"), std::ios::binary) << output;
  std::ofstream(canned_ / (key + ".code")) << exit_code;
}

void StandInWindows::service(const std::string& name, int start_type, int state) {
  // Only the value 4 changes the words: start type 2 still reads DEMAND_START, so the number is
  // what tells.
  answer("sc qc " + name, 0,
         "[SC] QueryServiceConfig SUCCESS\r\n\r\nSERVICE_NAME: " + name +
             "\r\n        TYPE               : 20  WIN32_SHARE_PROCESS\r\n        START_TYPE         : " +
             std::to_string(start_type) + "   " + (start_type == 4 ? "DISABLED" : "DEMAND_START") + "\r\n");
  answer("sc query " + name, 0,
         "\r\nSERVICE_NAME: " + name + "\r\n        TYPE               : 30  WIN32\r\n        STATE              : " +
             std::to_string(state) + "  " + (state == 4 ? "RUNNING" : "STOPPED") + "\r\n");
}

std::vector<std::vector<std::string>> StandInWindows::calls() const {
  std::vector<std::vector<std::string>> calls;
  std::ifstream in(log_, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> call;
    size_t start = 0;
    // Empty arguments survive: a line ending in a separator gives an empty last entry.
    for (;;) {
      const size_t end = line.find('\x1f', start);
      call.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    calls.push_back(std::move(call));
  }
  return calls;
}

// Canned answers stay in force.
void StandInWindows::clear_calls() { std::ofstream{log_, std::ios::trunc}; }

}  // namespace kiv::app::testing
