// The Windows tools the companion program runs for its installation work
// and its updates (sc, wevtutil, regsvr32, PowerShell, explorer, shutdown,
// schtasks, tasklist), always by their absolute path in the system's own
// folders, never through the program search, since some of them run
// elevated. Each run is an argument vector;
// the output that the probes parse is captured.
//
// On Linux the "Windows folder" is the stand-in named by SystemRoot, and
// the tools there are programs without ".exe" (tests put scripts of theirs
// there), so an elevated child of the program finds the same ones.
//
// ToolRunner is the seam, over core's process runner (tool_runner.cc).
// Any thread may run tools; each run blocks its caller until the tool
// ends.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/src/base/result.h"
#include "core/src/platform/process_runner.h"
#include "core/src/platform/user_folder.h"

namespace kiv::app {

// How one waited-for run ended.
struct ToolRun {
  bool started = false;
  int exit_code = -1;  // when started
  std::string output;  // standard output, when captured
  bool succeeded() const { return started && exit_code == 0; }
};

class ToolRunner {
 public:
  virtual ~ToolRunner() = default;
  // Starts `program` (an absolute path) with `args`, no console window and
  // no standard input, and waits for it; standard output is captured when
  // asked, else dropped.
  virtual ToolRun run(const std::filesystem::path& program, const std::vector<std::string>& args,
                      bool capture) = 0;
  // Starts `program` with a normal window and does not wait.
  virtual core::Status start(const std::filesystem::path& program, const std::vector<std::string>& args) = 0;
  // The same without a console window (Windows) or a terminal (Linux: the
  // standard streams are /dev/null), for a program started and left
  // running by one that has neither, or whose streams carry its own talk.
  virtual core::Status start_hidden(const std::filesystem::path& program, const std::vector<std::string>& args) {
    return start(program, args);
  }
};

// The tools started by `runner`; system_tool_runner() by the system's.
std::unique_ptr<ToolRunner> tool_runner(std::unique_ptr<core::ProcessRunner> runner);
std::unique_ptr<ToolRunner> system_tool_runner();

// How a start that failed is told: the system's message on Linux
// (tool_runner_posix.cc), the program's name and the code on Windows
// (win32/tool_runner_win32.cc).
core::Error tool_start_error(const std::filesystem::path& program, const core::StartFailure& failure);

enum class Tool { kSc, kWevtutil, kRegsvr32, kRegsvr32Wow64, kPowershell, kExplorer, kShutdown, kSchtasks, kTasklist };

// ".exe" on Windows, nothing on Linux.
std::string_view program_suffix();

// The Windows folder: asked of the system on Windows; on Linux SystemRoot
// when it is an absolute path, else none.
std::optional<std::filesystem::path> windows_folder(const core::EnvLookup& env);

class SystemTools {
 public:
  // Without a Windows folder no tool starts.
  SystemTools(std::optional<std::filesystem::path> windows, ToolRunner& runner)
      : windows_(std::move(windows)), runner_(runner) {}

  // A path below the Windows folder, written Windows' way
  // ("System32\\regsvr32.exe"); the suffix is this platform's.
  std::optional<std::filesystem::path> system_tool_path(std::string_view relative) const;
  std::optional<std::filesystem::path> path(Tool tool) const;

  ToolRun run(Tool tool, const std::vector<std::string>& args, bool capture = false);
  ToolRun run(const std::optional<std::filesystem::path>& program, const std::vector<std::string>& args,
              bool capture = false);
  core::Status start(Tool tool, const std::vector<std::string>& args);
  core::Status start_hidden(Tool tool, const std::vector<std::string>& args);
  ToolRunner& runner() { return runner_; }

 private:
  std::optional<std::filesystem::path> windows_;
  ToolRunner& runner_;
};

}  // namespace kiv::app
