/*
 * Maps each Tool to a full path under the Windows folder and passes it to the runner, so no search
 * path is involved in choosing the program. When the folder is unknown there is no path: runs then
 * return an empty ToolRun, and starts return an error.
 */
#include "app/src/system/system_tools.h"


namespace kiv::app {

namespace fs = std::filesystem;

std::optional<fs::path> SystemTools::system_tool_path(std::string_view relative) const {
  if (!windows_) return std::nullopt;
  constexpr std::string_view kExe = ".exe";
  // The ending is cut here and program_suffix() is added at the end, so the platform decides what
  // it is.
  if (relative.ends_with(kExe)) relative.remove_suffix(kExe.size());
  fs::path path = *windows_;
  size_t start = 0;
  for (;;) {
    // Splitting by hand is needed because a backslash is an ordinary character in a Linux path.
    // "System32\sc" becomes two components, while "explorer" has no backslash and takes one pass.
    const size_t end = std::min(relative.find('\\', start), relative.size());
    path /= std::string(relative.substr(start, end - start));
    if (end == relative.size()) break;
    start = end + 1;
  }
  // += extends the last component; /= would add a new one.
  path += std::string(program_suffix());
  return path;
}

std::optional<fs::path> SystemTools::path(Tool tool) const {
  switch (tool) {
    case Tool::kSc: return system_tool_path("System32\\sc.exe");
    case Tool::kWevtutil: return system_tool_path("System32\\wevtutil.exe");
    case Tool::kRegsvr32: return system_tool_path("System32\\regsvr32.exe");
    // On 64-bit Windows, SysWOW64 holds the 32-bit programs, so this one registers 32-bit
    // libraries.
    case Tool::kRegsvr32Wow64: return system_tool_path("SysWOW64\\regsvr32.exe");
    case Tool::kPowershell: return system_tool_path("System32\\WindowsPowerShell\\v1.0\\powershell.exe");
    case Tool::kExplorer: return system_tool_path("explorer.exe");
    case Tool::kShutdown: return system_tool_path("System32\\shutdown.exe");
    case Tool::kSchtasks: return system_tool_path("System32\\schtasks.exe");
    case Tool::kTasklist: return system_tool_path("System32\\tasklist.exe");
  }
  return std::nullopt;
}

ToolRun SystemTools::run(Tool tool, const std::vector<std::string>& args, bool capture) {
  return run(path(tool), args, capture);
}

ToolRun SystemTools::run(const std::optional<fs::path>& program, const std::vector<std::string>& args,
                         bool capture) {
  // Nothing is launched, and callers see this as a tool that did not start.
  if (!program) return {};
  return runner_.run(*program, args, capture);
}

core::Status SystemTools::start(Tool tool, const std::vector<std::string>& args) {
  const std::optional<fs::path> program = path(tool);
  if (!program) return core::Error::missing("The Windows folder is not known.");
  return runner_.start(*program, args);
}

core::Status SystemTools::start_hidden(Tool tool, const std::vector<std::string>& args) {
  const std::optional<fs::path> program = path(tool);
  if (!program) return core::Error::missing("The Windows folder is not known.");
  return runner_.start_hidden(*program, args);
}

}  // namespace kiv::app
