// The Linux side of the process seams: tools run with posix_spawn and a
// pipe on their standard output; the "elevated" start runs the program
// directly (Linux has no elevation prompt; the install step's Linux
// stand-in needs none); the process list read from /proc, where a program
// named "kiv" stands for the image "kiv.exe". Any thread.
#pragma once

#include <filesystem>

#include "app/src/update/process_runner.h"

namespace kiv::app {

class PosixProcessRunner final : public ProcessRunner {
 public:
  ProcessRun run(std::string_view tool, std::span<const std::string> args) override;
};

// Starts the program and reaps it on a thread of its own.
class PosixElevator final : public Elevator {
 public:
  bool start_elevated(const std::filesystem::path& program, std::span<const std::string> args) override;
};

class ProcProcessList final : public ProcessList {
 public:
  explicit ProcProcessList(std::filesystem::path proc = "/proc") : proc_(std::move(proc)) {}
  // One line `"kiv.exe","PID"` for each process whose name is "kiv".
  std::optional<std::string> kiv_processes() override;

 private:
  std::filesystem::path proc_;
};

}  // namespace kiv::app
