// Process seams for tests: a runner answering each tool with a scripted
// run, an elevator that starts nothing (accepting or declining), and a
// process list with a fixed listing. Each records what it was asked and
// may run a hook when called (to play the elevated step writing its
// result, say). Thread-safe.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/src/update/process_runner.h"

namespace kiv::app {

class FakeProcessRunner final : public ProcessRunner {
 public:
  // The run a tool gets; a tool without one is not started.
  void script(const std::string& tool, ProcessRun run);
  std::function<void(const std::vector<std::string>& argv)> on_run;

  ProcessRun run(std::string_view tool, std::span<const std::string> args) override;
  // Each call as the tool followed by its arguments.
  std::vector<std::vector<std::string>> calls() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, ProcessRun, std::less<>> runs_;
  std::vector<std::vector<std::string>> calls_;
};

class FakeElevator final : public Elevator {
 public:
  bool accepts = true;
  std::function<void()> on_start;  // runs when it accepts

  bool start_elevated(const std::filesystem::path& program, std::span<const std::string> args) override;
  // Each call as the program followed by its arguments.
  std::vector<std::vector<std::string>> calls() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::vector<std::string>> calls_;
};

class FakeProcessList final : public ProcessList {
 public:
  std::optional<std::string> listing;
  std::optional<std::string> kiv_processes() override { return listing; }
};

}  // namespace kiv::app
