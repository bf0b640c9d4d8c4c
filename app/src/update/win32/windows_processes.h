// The Windows side of the process seams: system tools run from the system
// folder with CreateProcessW (no console window, standard output through a
// pipe), and the program itself started elevated through ShellExecuteW's
// "runas" verb. The process list is TasklistProcessList over the runner.
// Any thread.
#pragma once

#include "app/src/update/process_runner.h"

namespace kiv::app {

class WindowsProcessRunner final : public ProcessRunner {
 public:
  ProcessRun run(std::string_view tool, std::span<const std::string> args) override;
};

class RunasElevator final : public Elevator {
 public:
  bool start_elevated(const std::filesystem::path& program, std::span<const std::string> args) override;
};

}  // namespace kiv::app
