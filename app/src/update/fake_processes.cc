/*
 * Plays tools and elevated starts from what a test has set up: each call is logged under the mutex
 * first, and any hook runs after that.
 */
#include "app/src/update/fake_processes.h"

namespace kiv::app {

void FakeProcessRunner::script(const std::string& tool, ProcessRun run) {
  const std::lock_guard lock(mutex_);
  runs_[tool] = std::move(run);
}

ProcessRun FakeProcessRunner::run(std::string_view tool, std::span<const std::string> args) {
  std::vector<std::string> argv{std::string(tool)};
  argv.insert(argv.end(), args.begin(), args.end());
  ProcessRun run;
  {
    const std::lock_guard lock(mutex_);
    calls_.push_back(argv);
    if (auto it = runs_.find(tool); it != runs_.end()) run = it->second;
  }
  // The hook runs with the mutex released, so it may itself call script() or calls() without a
  // deadlock. A tool with no scripted run leaves the default ProcessRun, and its hook is skipped.
  if (run.started && on_run) on_run(argv);
  return run;
}

std::vector<std::vector<std::string>> FakeProcessRunner::calls() const {
  const std::lock_guard lock(mutex_);
  return calls_;
}

bool FakeElevator::start_elevated(const std::filesystem::path& program, std::span<const std::string> args) {
  {
    const std::lock_guard lock(mutex_);
    std::vector<std::string> argv{program.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    calls_.push_back(std::move(argv));
  }
  if (accepts && on_start) on_start();
  return accepts;
}

std::vector<std::vector<std::string>> FakeElevator::calls() const {
  const std::lock_guard lock(mutex_);
  return calls_;
}

}  // namespace kiv::app
