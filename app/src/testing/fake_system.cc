/*
 * Logs keyboard list entries and tool runs in place of the real system calls, and plays back what
 * a test has scripted. Each log is guarded by its object's mutex, and the getters return copies.
 * The lock is released before control passes to the registry adder or the `on_run` hook.
 */
#include "app/src/testing/fake_system.h"

namespace kiv::app::testing {

FakeInputProfiles::FakeInputProfiles(Registry* registry)
    : adder_(registry ? registry_input_profiles(*registry) : nullptr) {}

void FakeInputProfiles::install_layout_or_tip(std::string_view entry) {
  {
    std::lock_guard lock(mutex_);
    calls_.emplace_back(entry);
  }
  if (adder_) adder_->install_layout_or_tip(entry);
}

std::vector<std::string> FakeInputProfiles::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

void FakeToolRunner::script(const std::string& tool, ToolRun run) {
  std::lock_guard lock(mutex_);
  // A later script for the same tool replaces the earlier one; a run is copied out, not used up,
  // so it answers every later call.
  runs_[tool] = std::move(run);
}

ToolRun FakeToolRunner::run(const std::filesystem::path& program, const std::vector<std::string>& args, bool) {
  // The stem drops folder and suffix: "tools/schtasks.exe" is logged and looked up as "schtasks".
  std::vector<std::string> argv{program.stem().string()};
  argv.insert(argv.end(), args.begin(), args.end());
  ToolRun run;
  {
    std::lock_guard lock(mutex_);
    calls_.push_back(argv);
    if (auto it = runs_.find(argv.front()); it != runs_.end()) run = it->second;
  }
  // Called without the lock, so the hook may itself use calls() or script(); the mutex is not
  // recursive and would deadlock.
  if (run.started && on_run) on_run(argv);
  return run;
}

core::Status FakeToolRunner::start(const std::filesystem::path& program, const std::vector<std::string>& args) {
  std::lock_guard lock(mutex_);
  starts_.push_back({program.string(), args, false});
  return {};
}

core::Status FakeToolRunner::start_hidden(const std::filesystem::path& program,
                                          const std::vector<std::string>& args) {
  std::lock_guard lock(mutex_);
  starts_.push_back({program.string(), args, true});
  return {};
}

std::vector<FakeToolRunner::Start> FakeToolRunner::starts() const {
  std::lock_guard lock(mutex_);
  return starts_;
}

std::vector<std::vector<std::string>> FakeToolRunner::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

}  // namespace kiv::app::testing
